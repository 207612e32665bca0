#pragma once

#include <string>
#include <vector>

// Runs the built veltrona binary with `arguments` and returns its exit
// status and what it wrote on standard error. It inherits the environment,
// so a port map set by the test applies.
struct VeltronaRun {
  int status = -1;  // the exit status as the shell sees it (0..255)
  std::string standardError;
  std::string standardOutput;
};
VeltronaRun RunVeltrona(const std::vector<std::string>& arguments);
// The same for the program file at `program` (a copy of veltrona, say).
VeltronaRun RunProgram(const std::string& program, const std::vector<std::string>& arguments);
