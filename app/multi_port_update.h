#pragma once

#include <functional>
#include <vector>

#include "app/batch_update.h"

class C_Debug_Log;

// What the main thread knows of one port of a fixture while it runs.
struct PortView {
  // PortGone: the port vanished while waiting for the bootloader and is
  // looked for until the waiting time is over.
  enum class Phase { Opening, Waiting, PortGone, Transferring, Finished };
  int port = 0;
  Phase phase = Phase::Opening;
  int secondsLeft = 0;  // while waiting for the bootloader or for the port
  int percent = 0;      // while transferring
  BatchOutcome outcome;  // once finished
};

// Where the main thread hands on what it sees: `show` with every port, at
// most about ten times a second and once more at the end; `finished` once
// for each port, as it ends.
struct FixtureWatch {
  std::function<void(const std::vector<PortView>&)> show;
  std::function<void(const PortView&)> finished;
};

// Updates every port of `ports` at once with the same file, rate and waiting
// time: each in a thread of its own that runs the single port's update
// (BatchUpdate) with its own link, observer and log tag, so one port's
// failure, hang or vanishing never touches another. The calling thread
// watches, and returns once every port has ended and its thread is joined.
// A termination request reaches every port's waits at once.
std::vector<PortView> UpdatePortsAtOnce(C_Debug_Log& log, const BatchParameters& parameters,
                                        const std::vector<int>& ports, const FixtureWatch& watch);
