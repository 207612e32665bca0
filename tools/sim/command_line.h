#pragma once

#include <optional>
#include <string>

#include "tools/sim/bootloader_sim.h"
#include "tools/sim/image_check.h"

namespace sim {

// Everything `veltrona-sim` is told on its command line.
struct CommandLine {
  SimOptions sim;
  int comNumber = 0;      // 0: no port-map link
  std::string portMapFolder;  // empty: the tool's own rule (VELTRONA_PORTS, ~/.config/...)
  std::string imageOut;
  std::string expectFile;
  ImageExpectation expectation;
  int timeoutSeconds = 120;
  bool checkTiming = false;  // a pause too short fails the run (exit 8)
  bool help = false;
  bool version = false;
};

// nullopt with a one-line reason in `error` on a bad command line.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string& error);

extern const char* const kUsageText;

}  // namespace sim
