#include "platform/append_file.h"

#include <windows.h>

#include "platform/win32/path_name.h"

namespace platform {
namespace {
HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
}  // namespace

AppendFile::~AppendFile() { Close(); }

int AppendFile::Open(const std::string& path) {
  Close();
  // Asked for with FILE_APPEND_DATA alone (no FILE_WRITE_DATA), every write
  // goes to the end of the file as it is at that moment, also against other
  // processes writing to it (WriteFile, "To write to the end of file").
  // Others may read, write and rename it meanwhile.
  HANDLE file = CreateFileW(win32::WidePathName(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return 0;
}

int AppendFile::Append(std::string_view record) {
  if (!IsOpen()) return ERROR_INVALID_HANDLE;
  DWORD written = 0;
  if (!WriteFile(Handle(handle_), record.data(), static_cast<DWORD>(record.size()), &written, nullptr)) {
    return static_cast<int>(GetLastError());
  }
  return written == record.size() ? 0 : ERROR_DISK_FULL;
}

void AppendFile::Close() {
  if (!IsOpen()) return;
  CloseHandle(Handle(handle_));
  handle_ = kNone;
}

}  // namespace platform
