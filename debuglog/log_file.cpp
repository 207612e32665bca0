// What a log file does the same on every system: gathering lines and
// handing them over.
#include "debuglog/log_file.h"

void LogFile::Write(const char* data, std::size_t length) {
  if (fd_ < 0) return;
  pending_.append(data, length);
  if (pending_.size() >= kGatherLimit) HandOver();
}

void LogFile::HandOver() {
  if (fd_ < 0 || pending_.empty()) return;
  const char* data = pending_.data();
  std::size_t length = pending_.size();
  while (length > 0) {
    const std::size_t written = WriteSome(data, length);
    if (written == 0) break;
    data += written;
    length -= written;
  }
  pending_.clear();
}
