#include <windows.h>

#include "debuglog/log_file.h"

namespace {
// Windows handles carry 32 significant bits by design, so one fits the
// descriptor field (-1 is the invalid handle).
HANDLE FileHandle(int fd) { return LongToHandle(fd); }
}  // namespace

bool LogFile::Open(const std::string& path) {
  Close();
  // Append-only access makes every write go to the end, even after someone
  // else extended the file. Shared for reading only: a person may watch the
  // log, but while it is open no other handle, in this process or another,
  // can open it for writing, so never as a log file. A held file is a
  // failure to open at once, never a wait.
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Only a file on a disk is a log: a named pipe or a device (NUL, CONOUT$,
  // a COM port) could hold up or swallow every write.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return false;
  }
  SetHandleInformation(file, HANDLE_FLAG_INHERIT, 0);
  fd_ = HandleToLong(file);
  return true;
}

std::size_t LogFile::WriteSome(const char* data, std::size_t length) {
  DWORD written = 0;
  if (!WriteFile(FileHandle(fd_), data, static_cast<DWORD>(length), &written, nullptr)) return 0;
  return written;
}

void LogFile::Close() {
  if (fd_ < 0) return;
  HandOver();
  FlushFileBuffers(FileHandle(fd_));
  CloseHandle(FileHandle(fd_));
  fd_ = -1;
}

void CreateLogDirectory(const std::string& path) { CreateDirectoryA(path.c_str(), nullptr); }
