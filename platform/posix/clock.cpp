#include "platform/clock.h"
#include "platform/termination.h"

#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

namespace platform {
namespace {
// Taken during static initialisation, as close to process start as we get.
const Clock::time_point processStart = Clock::now();

// Linux lets a sleeping thread wake up to 50 us late by default, so that
// wake-ups can be batched; the link's pauses of 1 and 10 ms per frame add
// that up over thousands of frames. Set for the main thread, which runs the
// link, and inherited by the threads it starts.
const bool preciseWakeUps = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
}  // namespace

std::int64_t MillisecondsSinceStart() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - processStart).count();
}

void SleepUntil(Clock::time_point deadline) {
  // steady_clock is CLOCK_MONOTONIC here; an absolute sleep does not drift
  // when a signal interrupts it.
  auto sinceEpoch = deadline.time_since_epoch();
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  timespec until{};
  until.tv_sec = static_cast<time_t>(seconds.count());
  until.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count());
  // A termination request ends the sleep early; its caller looks at it.
  while (!TerminationRequested() && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace platform
