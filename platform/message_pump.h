#pragma once

#include <functional>

#include "platform/clock.h"

namespace platform {

// Runs the window system's event loop until `deadline`, then returns. The
// window installs one so that repaints and button presses are delivered while
// the link waits; a program without windows installs none.
using PumpHook = std::function<void(Clock::time_point deadline)>;

// Installs `hook` for the calling process (an empty hook removes it).
void SetPumpHook(PumpHook hook);
bool HasPumpHook();

// Waits until `deadline`: through the pump hook if one is installed, else by
// sleeping. Returns at once when the deadline has passed.
void WaitPumping(Clock::time_point deadline);

}  // namespace platform
