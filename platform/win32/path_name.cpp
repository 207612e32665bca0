#include "platform/win32/path_name.h"

#include <windows.h>

namespace platform::win32 {
namespace {

std::wstring Widen(UINT codePage, DWORD flags, const std::string& text) {
  int length = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

}  // namespace

std::wstring WidePathName(const std::string& path) {
  if (path.empty()) return {};
  std::wstring wide = Widen(CP_UTF8, MB_ERR_INVALID_CHARS, path);
  return wide.empty() ? Widen(CP_ACP, 0, path) : wide;
}

}  // namespace platform::win32
