// What a log file does the same on every system: gathering lines.
#include "debuglog/log_file.h"

void LogFile::Write(const char* data, std::size_t length) {
  if (fd_ < 0) return;
  pending_.append(data, length);
  if (pending_.size() >= kGatherLimit) HandOver();
}
