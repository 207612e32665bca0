#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Runs the built veltrona binary with `arguments` and returns its exit
// status and what it wrote on standard error. It inherits the environment,
// so a port map set by the test applies.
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
