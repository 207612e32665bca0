#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "debuglog/log_file.h"

bool LogFile::Open(const std::string& path) {
  Close();
  // Appending makes every write go to the end, even after someone else
  // extended the file; no seek is needed.
  // O_NONBLOCK: opening a named pipe or a device could wait for ever, and
  // logging must never hold up the update; only a regular file is a log.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // Exclusive, and without waiting: a log held by another process (or by a
  // second log in this one) is a failure to open, not a reason to hang.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

std::size_t LogFile::WriteSome(const char* data, std::size_t length) {
  for (;;) {
    ssize_t written = ::write(fd_, data, length);
    if (written < 0 && errno == EINTR) continue;
    return written > 0 ? static_cast<std::size_t>(written) : 0;
  }
}

void LogFile::Close() {
  if (fd_ < 0) return;
  HandOver();
  ::fsync(fd_);
  ::close(fd_);  // also releases the lock
  fd_ = -1;
}

void CreateLogDirectory(const std::string& path) { ::mkdir(path.c_str(), 0755); }
