// Serial port on a POSIX terminal device.
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/posix/line_settings_linux.h"

namespace platform {
namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

void HoldModemLinesInactive(int fd) {
  // Opening a tty raises DTR and RTS; many boards wire DTR to reset. A
  // pseudo-terminal has no modem lines and answers ENOTTY or EINVAL: fine.
  int lines = TIOCM_DTR | TIOCM_RTS;
  (void)ioctl(fd, TIOCMBIC, &lines);
}

}  // namespace

SerialPort::~SerialPort() { Close(); }

int SerialPort::Open(const std::string& devicePath) {
  Close();
  // O_NONBLOCK: reads return at once with what is there; O_NOCTTY: the
  // device never becomes our controlling terminal.
  int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  // TIOCEXCL keeps other unprivileged openers out; the lock also stops a
  // second copy of this program running as root, which TIOCEXCL lets through.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = (errno == EWOULDBLOCK) ? EBUSY : errno;
    ::close(fd);
    return error;
  }
  (void)ioctl(fd, TIOCEXCL);
  HoldModemLinesInactive(fd);
  handle_ = fd;
  return 0;
}

int SerialPort::SetQueueSizes(int, int) {
  // The kernel sizes its own tty buffers; there is nothing to set.
  return IsOpen() ? 0 : EBADF;
}

int SerialPort::Purge() {
  if (!IsOpen()) return EBADF;
  return tcflush(Fd(handle_), TCIOFLUSH) == 0 ? 0 : errno;
}

int SerialPort::ApplyLineSettings(const LineSettings& settings) {
  if (!IsOpen()) return EBADF;
  int error = ApplyLinuxLineSettings(Fd(handle_), settings);
  if (error == 0) {
    HoldModemLinesInactive(Fd(handle_));
    RequestLowLatency(Fd(handle_));
  }
  return error;
}

int SerialPort::BytesWaiting(int& count) {
  count = 0;
  if (!IsOpen()) return EBADF;
  int waiting = 0;
  if (ioctl(Fd(handle_), FIONREAD, &waiting) != 0) return errno;
  if (waiting == 0) {
    // A vanished device may still answer FIONREAD with 0; poll tells it
    // apart (a hung-up terminal also reports itself readable).
    pollfd p{Fd(handle_), POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return EIO;
  }
  count = waiting;
  return 0;
}

int SerialPort::Read(std::uint8_t* buffer, int count) {
  if (!IsOpen()) return EBADF;
  int done = 0;
  while (done < count) {
    ssize_t n = ::read(Fd(handle_), buffer + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += static_cast<int>(n);
    } else if (n == 0) {
      return EIO;  // the device went away under us
    } else if (errno != EINTR) {
      return errno;  // EAGAIN included: the bytes were counted as waiting
    }
  }
  return 0;
}

int SerialPort::Write(const std::uint8_t* buffer, int count) {
  if (!IsOpen()) return EBADF;
  int fd = Fd(handle_);
  int done = 0;
  while (done < count) {
    ssize_t n = ::write(fd, buffer + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return errno;
    // The output queue is full: wait for room, but never for ever.
    pollfd p{fd, POLLOUT, 0};
    int ready = poll(&p, 1, 5000);
    if (ready == 0) return ETIMEDOUT;
    if (ready < 0 && errno != EINTR) return errno;
    if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return EIO;
  }
  // The block has left the queue only when tcdrain returns.
  while (tcdrain(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

void SerialPort::WaitForInput(std::int64_t timeoutMicroseconds) {
  if (!IsOpen() || timeoutMicroseconds <= 0) return;
  pollfd p{Fd(handle_), POLLIN, 0};
  timespec timeout{static_cast<time_t>(timeoutMicroseconds / 1000000),
                   static_cast<long>((timeoutMicroseconds % 1000000) * 1000)};
  (void)ppoll(&p, 1, &timeout, nullptr);
}

bool IsDeviceGone(int systemError) {
  // EIO: a hung-up terminal (our own BytesWaiting reports POLLHUP so too);
  // ENXIO and ENODEV: the driver's device was removed.
  return systemError == EIO || systemError == ENXIO || systemError == ENODEV;
}

void SerialPort::Close() {
  if (!IsOpen()) return;
  int fd = Fd(handle_);
  (void)tcflush(fd, TCIOFLUSH);
  // The exclusive mark outlives our descriptor while anyone else holds the
  // device open (a pseudo-terminal's other side does): take it off.
  (void)ioctl(fd, TIOCNXCL);
  (void)::close(fd);  // also releases the lock
  handle_ = -1;
}

}  // namespace platform
