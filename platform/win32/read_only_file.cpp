#include "platform/read_only_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/path_name.h"

namespace platform {
namespace {
HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::string& path) {
  // Others may go on reading and writing it. A folder cannot be opened this
  // way (access denied), and opening a pipe never waits for its other end.
  HANDLE file = CreateFileW(win32::WidePathName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = static_cast<int>(GetLastError());
    return;
  }
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    // A pipe or a device has no length to check: it counts as empty.
    size.QuadPart = 0;
  } else if (!GetFileSizeEx(file, &size)) {
    error_ = static_cast<int>(GetLastError());
    CloseHandle(file);
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  length_ = size.QuadPart;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (IsOpen()) CloseHandle(Handle(handle_));
}

bool ReadOnlyFile::ReadAll(std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 30));
    DWORD read = 0;
    if (!ReadFile(Handle(handle_), text.data() + done, chunk, &read, nullptr)) {
      error_ = static_cast<int>(GetLastError());
      return false;
    }
    if (read == 0) {
      error_ = 0;
      return false;
    }
    done += read;
  }
  return true;
}

}  // namespace platform
