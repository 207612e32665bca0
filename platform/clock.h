#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// A monotonic clock for waits and deadlines: wall time, never processor time,
// and immune to changes of the system date.
using Clock = std::chrono::steady_clock;

// Milliseconds since the process started, on the monotonic clock.
std::int64_t MillisecondsSinceStart();

// Blocks the calling thread until `deadline` (never spins), or until a
// termination request comes (platform/termination.h).
void SleepUntil(Clock::time_point deadline);

}  // namespace platform
