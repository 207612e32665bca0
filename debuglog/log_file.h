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
  // Gathers the bytes; they reach the system at the next HandOver, or at
  // once when enough have gathered. One system call per line would cap the
  // worker far below the rate a transfer logs at.
  void Write(const char* data, std::size_t length);
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  // Hands what has gathered to the system. A failed write (disk full,
  // medium gone) loses those bytes and nothing else.
  void HandOver();
  // Hands over, flushes and closes; a second call does nothing.
  void Close();

 private:
  // One write of the system's; the count taken, 0 when the write failed.
  std::size_t WriteSome(const char* data, std::size_t length);

  static constexpr std::size_t kGatherLimit = 64 * 1024;
  int fd_ = -1;
  std::string pending_;
};

// Creates one directory level; an existing one, or a failure, is left for
// the opening that follows to judge.
void CreateLogDirectory(const std::string& path);
