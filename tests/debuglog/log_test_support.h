#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debuglog/debug_log.h"

namespace logtest {

// A fresh directory under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();

 private:
  std::string name_;
  bool hadValue_ = false;
  std::string oldValue_;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& content);
std::vector<std::string> SplitLines(const std::string& text);
// Replaces every time stamp such as "07:05:09,045" by "hh:mm:ss,mmm", so a
// log's text can be compared whole.
std::string MaskTimes(const std::string& text);

// Takes the file's exclusive log lock, as another running program would.
class FileLockHolder {
 public:
  explicit FileLockHolder(const std::string& path);
  ~FileLockHolder();
  bool Locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

// A log with its files in `dir` and both mirrors on ports the system picks.
std::unique_ptr<C_Debug_Log> MakeLog(const TempDir& dir);

// A TCP client on the loopback interface.
class LoopbackClient {
 public:
  LoopbackClient() = default;
  ~LoopbackClient();
  bool Connect(std::uint16_t port);
  void Send(const std::string& text);
  // Reads until `count` bytes have arrived, the peer closed, or 10 s passed.
  std::string ReadExactly(std::size_t count);
  // True when the server ended the connection within 10 s.
  bool SeesEndOfStream();
  void Close();

 private:
  int fd_ = -1;
};

// A port held by a listener of this test, as another program would hold it.
class TakenPort {
 public:
  TakenPort();
  ~TakenPort();
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace logtest
