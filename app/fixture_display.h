#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/multi_port_update.h"

// What the operator of a fixture sees on standard error. On a terminal one
// line per port, rewritten in place: the seconds left while waiting for the
// bootloader, the percentage sent, then the result in words. At the end,
// on a terminal or not, one line per failed port naming the cause, and a
// summary.
class FixtureDisplay {
 public:
  FixtureDisplay(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
  // Draws every port's line over the last drawing (terminal only).
  void Show(const std::vector<PortView>& ports);
  // The lines of the failed ports and the summary. `stopSignal` is the
  // termination signal that ended the run, or 0; `reportFailure` the line
  // about records that could not be written, or "".
  void End(const std::vector<PortView>& ports, int stopSignal, const std::string& reportFailure);

 private:
  std::FILE* out_;
  bool terminal_;
  std::size_t linesDrawn_ = 0;
  std::string lastDrawing_;
};

// "COM3    waiting for the bootloader: 57 s left", "COM3    vanished,
// waiting for it to come back: 41 s left", "COM3    sending: 42 %",
// "COM3    updated", "COM3    failed (-2): no answer from the bootloader".
std::string PortStatusLine(const PortView& port);
// True when the port ended other than by success or a termination request.
bool PortFailed(const PortView& port);
