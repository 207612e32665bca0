#include "tests/support/pty_client.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace test_support {

using Clock = std::chrono::steady_clock;

PtyClient::~PtyClient() { Close(); }

int PtyClient::Open(const std::string& path, bool raw) {
  Close();
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  if (raw) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0 || (cfmakeraw(&settings), tcsetattr(fd, TCSANOW, &settings)) != 0) {
      int error = errno;
      ::close(fd);
      return error;
    }
  }
  fd_ = fd;
  return 0;
}

void PtyClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool PtyClient::Write(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, 5000) <= 0) return false;
    } else if (!(n < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> PtyClient::Read(std::size_t count, std::chrono::milliseconds max) {
  std::vector<std::uint8_t> bytes;
  Clock::time_point deadline = Clock::now() + max;
  while (bytes.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) break;
    pollfd p{fd_, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    std::uint8_t buffer[256];
    std::size_t want = std::min(sizeof buffer, count - bytes.size());
    ssize_t n = ::read(fd_, buffer, want);
    if (n > 0) {
      bytes.insert(bytes.end(), buffer, buffer + n);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      break;  // the simulator is gone
    }
  }
  return bytes;
}

}  // namespace test_support
