#pragma once

#include "platform/serial_port.h"

namespace platform {

// Raw mode, no flow control, and the given rate, data bits, parity and stop
// bits, set exactly through the kernel's arbitrary-rate interface. Returns 0
// or the system's error number (EINVAL for settings the system cannot make).
int ApplyLinuxLineSettings(int fd, const LineSettings& settings);

// Asks the driver to hand over each received byte at once instead of
// batching them (USB adapters otherwise hold a byte up to 16 ms). Ignored
// where the driver has no such setting.
void RequestLowLatency(int fd);

}  // namespace platform
