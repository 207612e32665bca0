#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_update.h"
#include "platform/append_file.h"

// The record of every device an unattended update touched: one JSON object
// a line (JSON Lines), appended whole, so that several runs may share one
// file. The fields keep their names; new ones are only ever added.

// What the records say about the update file, found once before the ports
// run; a fact the file does not give (it cannot be read, or is no valid
// update) is left out and shows as null.
struct UpdateFileFacts {
  std::optional<std::string> sha256;  // of the file's bytes, 64 lower-case hexadecimal digits
  std::optional<long long> fileBytes;
  std::optional<long long> frames;
  std::optional<long long> imageBytes;
};
UpdateFileFacts ExamineUpdateFile(const std::string& path);

// One device's record, ending in a line feed.
std::string DeviceRecordLine(int port, const BatchParameters& parameters, const UpdateFileFacts& file,
                             const BatchOutcome& outcome, const std::string& adapter);

// `text` as a JSON string with its quotes; bytes that are not UTF-8 become
// U+FFFD, so the line stays valid JSON whatever a path holds.
std::string JsonString(std::string_view text);
// UTC in ISO 8601 with milliseconds: "2024-05-02T07:05:09.045Z".
std::string UtcTimestamp(std::chrono::system_clock::time_point time);
// "Ardel", or "unknown device (Id=9)": the device name without " found".
std::string DeviceNameText(const BootloaderInfo& info);

// The report file of --report, open for appending from before the first
// port is touched until the end of the run.
class UpdateReport {
 public:
  // 0, or the system's error; `failure` gets the line for the user.
  int Open(const std::string& path, std::string& failure);
  // Appends one device's record; the ports whose record could not be
  // written are remembered for FailureText().
  void Append(int port, const std::string& line);
  bool HasFailed() const { return !failedPorts_.empty(); }
  // One line naming the ports whose records are missing and why.
  std::string FailureText() const;

 private:
  platform::AppendFile file_;
  std::string path_;
  std::vector<int> failedPorts_;
  int firstError_ = 0;
};
