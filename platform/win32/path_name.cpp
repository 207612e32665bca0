#include "platform/win32/path_name.h"

#include "platform/win32/wide_text.h"

namespace platform::win32 {

std::wstring WidePathName(const std::string& path) {
  std::wstring wide = Widen(path, CP_UTF8, true);
  return wide.empty() ? Widen(path, CP_ACP) : wide;
}

}  // namespace platform::win32
