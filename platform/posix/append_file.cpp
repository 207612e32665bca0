#include "platform/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

AppendFile::~AppendFile() { Close(); }

int AppendFile::Open(const std::string& path) {
  Close();
  // O_APPEND moves to the end and writes in one step for every write, also
  // against other processes. O_NONBLOCK keeps a pipe without a reader from
  // holding the open; it is taken off again for the writes.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return errno;  // a folder: EISDIR
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  handle_ = fd;
  return 0;
}

int AppendFile::Append(std::string_view record) {
  if (!IsOpen()) return EBADF;
  for (;;) {
    const ssize_t written = ::write(static_cast<int>(handle_), record.data(), record.size());
    if (written == static_cast<ssize_t>(record.size())) return 0;
    if (written < 0 && errno == EINTR) continue;  // nothing was written: try again
    // A short write leaves part of the record; only a full disk does that.
    return written < 0 ? errno : ENOSPC;
  }
}

void AppendFile::Close() {
  if (!IsOpen()) return;
  (void)::close(static_cast<int>(handle_));
  handle_ = kNone;
}

}  // namespace platform
