#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A file that others may share, to which whole records are appended: each
// Append is one write at the file's end as the system sees it at that
// moment, so the lines of several programs appending to the same file at
// once never run into each other. Failures return the system's error number.
class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens the file for appending, making it if it is not there. Never waits
  // (a named pipe without a reader is refused); a folder is refused.
  int Open(const std::string& path);
  bool IsOpen() const { return handle_ != kNone; }
  // Appends `record` in one write. A write that took only part of it fails.
  int Append(std::string_view record);
  void Close();

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;
};

}  // namespace platform
