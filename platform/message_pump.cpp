#include "platform/message_pump.h"

#include <utility>

namespace platform {
namespace {
PumpHook& InstalledHook() {
  static PumpHook hook;
  return hook;
}
}  // namespace

void SetPumpHook(PumpHook hook) { InstalledHook() = std::move(hook); }

bool HasPumpHook() { return static_cast<bool>(InstalledHook()); }

void WaitPumping(Clock::time_point deadline) {
  if (Clock::now() >= deadline) return;
  if (const PumpHook& hook = InstalledHook()) {
    hook(deadline);
    // A hook may return early (its event loop was quit by someone else);
    // the wait still lasts as long as asked.
    if (Clock::now() < deadline) SleepUntil(deadline);
    return;
  }
  SleepUntil(deadline);
}

}  // namespace platform
