#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A file opened for reading only, and closed when the object goes. Opening
// never waits (a named pipe without a writer is opened, not waited on) and a
// folder is refused. Failures keep the system's error number in Error().
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool IsOpen() const { return handle_ >= 0; }
  long long Length() const { return length_; }
  int Error() const { return error_; }

  // Fills `text` completely; false when the file ended early or a read
  // failed, with Error() the system's last error number (0 for an early end).
  bool ReadAll(std::string& text);

 private:
  std::intptr_t handle_ = -1;
  long long length_ = 0;
  int error_ = 0;
};

}  // namespace platform
