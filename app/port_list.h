#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"

// The ports of /C:, as given: one number, or a list of numbers and ranges
// ("3,4,7-10") for a fixture that holds several devices.
struct PortList {
  std::vector<int> ports;  // in the order given
  std::string refusal;     // why the list cannot be used; empty when it can
  bool ok() const { return refusal.empty(); }
};

// A value without a comma or a range is one port, read as it always has
// been (leading digits, or the default; COM_Open refuses what is out of
// range and says so). A list must be exact: numbers 1 to 64, ranges from
// low to high, no port twice.
PortList PortsToUpdate(const BatchParameters& parameters);

// "COM3": a port as the user knows it, also the tag of its log lines.
std::string PortTag(int port);
// "COM3, COM4, COM7".
std::string PortTags(const std::vector<int>& ports);
