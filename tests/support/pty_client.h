#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// The tool's end of a pseudo-terminal, kept bare for tests: opens the
// slave path the way a serial port is opened, writes bytes, and reads with
// a deadline (blocking in poll, never spinning).
class PtyClient {
 public:
  PtyClient() = default;
  ~PtyClient();
  PtyClient(const PtyClient&) = delete;
  PtyClient& operator=(const PtyClient&) = delete;

  // 0 or errno. `raw` false leaves the line discipline as the device had it,
  // to see whether bytes are translated before anybody sets a mode.
  int Open(const std::string& path, bool raw = true);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }  // for ioctls a test wants to try

  bool Write(const std::vector<std::uint8_t>& bytes);
  // Reads until `count` bytes came or `max` passed; returns what came.
  std::vector<std::uint8_t> Read(std::size_t count, std::chrono::milliseconds max = std::chrono::seconds(10));

 private:
  int fd_ = -1;
};

}  // namespace test_support
