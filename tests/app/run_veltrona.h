#pragma once

#include <string>
#include <vector>

// Runs the veltrona under test with `arguments` and returns its exit status
// and what it wrote on standard error. It inherits the environment, so a
// port map set by the test applies.
//
// The program under test is the Linux binary built beside the tests, or the
// command in VELTRONA_COMMAND: a Windows build with its launcher, e.g.
//   VELTRONA_COMMAND="/usr/lib/wine/wine64 build-win/app/veltrona.exe"
// For a Windows build the runner presents the test's world the Windows way:
// paths in arguments and in VELTRONA_LOG_DIR go through drive Z:, the port
// map is copied into the Wine prefix's dosdevices folder for the length of
// the run, and CR LF line ends in the output come back as LF.
struct VeltronaRun {
  int status = -1;  // the exit status as the shell sees it (0..255)
  std::string standardError;
  std::string standardOutput;
};
VeltronaRun RunVeltrona(const std::vector<std::string>& arguments);
// The Linux way, for the program file at `program` (a copy of veltrona, say).
VeltronaRun RunProgram(const std::string& program, const std::vector<std::string>& arguments);

// True when the program under test is a Windows build (VELTRONA_COMMAND).
bool RunsWindowsBuild();

// What the error text of the system under test holds for "no such file".
const char* NoSuchFileText();
