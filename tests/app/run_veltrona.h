#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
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
  int status = -1;  // the exit status as the shell sees it (0..255), 1000 + signal when a signal ended it
  std::string standardError;
  std::string standardOutput;
  std::chrono::steady_clock::duration took{};
  double processorSeconds = 0;  // user and system time of the child
  long maxResidentKiB = 0;
};
struct VeltronaRunOptions {
  // Called with the child's process id while it runs; RunVeltrona waits
  // for the child after it returns.
  std::function<void(pid_t)> whileRunning;
  // Standard output and error go to pipes whose reader has gone, as from a
  // script that stopped reading.
  bool outputToClosedPipes = false;
};

VeltronaRun RunVeltrona(const std::vector<std::string>& arguments, const VeltronaRunOptions& options = {});
// The Linux way, for the program file at `program` (a copy of veltrona, say).
VeltronaRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const VeltronaRunOptions& options = {});

// True when the program under test is a Windows build (VELTRONA_COMMAND).
bool RunsWindowsBuild();

// The launcher of a Windows build (Wine), the first word of VELTRONA_COMMAND;
// "" for the Linux build.
std::string WindowsLauncher();

// What the error text of the system under test holds for "no such file".
const char* NoSuchFileText();
