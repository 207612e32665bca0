#pragma once

// What the end-to-end tests share: the update they send, the exit code as
// the shell sees it, the lines of an output, the diagnostic log switched on
// for a run, and the point where a test stops the program.

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/update_file.h"
#include "tools/sim/bootloader_sim.h"

namespace end_to_end {

// Two frames: 00 03 AA BB CC and 00 02 DD EE.
inline const std::string kGoodUpdate = "0003AABBCC0002DDEE";

// A Linux exit status is 8 bits wide.
inline int ShellStatus(int code) { return code & 0xFF; }

// `text` split at its line ends, without them.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Writes update.enc holding `text` in `folder` and returns its path.
inline std::string WriteFile(const std::string& folder, const std::string& text) {
  return test_support::WriteTextFile(folder + "/update.enc", text);
}

// The diagnostic log switched on into `folder` while the object lives, its
// mirrors on any free port (23 and 24 may be taken).
class LogInFolder {
 public:
  explicit LogInFolder(const std::string& folder) {
    setenv("VELTRONA_DEBUG", "1", 1);
    setenv("VELTRONA_LOG_DIR", folder.c_str(), 1);
    setenv("VELTRONA_LOG_TEXT_PORT", "0", 1);
    setenv("VELTRONA_LOG_DATA_PORT", "0", 1);
  }
  ~LogInFolder() {
    for (const char* name : {"VELTRONA_DEBUG", "VELTRONA_LOG_DIR", "VELTRONA_LOG_TEXT_PORT", "VELTRONA_LOG_DATA_PORT"}) {
      unsetenv(name);
    }
  }
  LogInFolder(const LogInFolder&) = delete;
  LogInFolder& operator=(const LogInFolder&) = delete;
};

// Where a test stops the program: in the middle of the transfer once the
// device got a frame, or while waiting for the bootloader once a second
// handshake request came.
inline bool ReachedStopPoint(const sim::BootloaderSim& device, bool duringTransfer) {
  return duringTransfer ? !device.ReceivedFrames().empty() : device.HandshakeRequestsSeen() >= 2;
}

}  // namespace end_to_end
