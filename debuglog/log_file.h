#pragma once

#include <cstddef>
#include <string>

// One log file held open for exclusive appending. An existing file keeps its
// content; a missing one is created. While it is open no other handle, in
// this process or another, can open it as a log file.
class LogFile {
 public:
  LogFile() = default;
  ~LogFile() { Close(); }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // False when the file cannot be created or opened, or is held by another.
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Hands the bytes to the system at once. A failed write (disk full, medium
  // gone) loses these bytes and nothing else.
  void Write(const char* data, std::size_t length);
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  // Flushes and closes; a second call does nothing.
  void Close();

 private:
  int fd_ = -1;
};

// Creates one directory level; an existing one, or a failure, is left for
// the opening that follows to judge.
void CreateLogDirectory(const std::string& path);
