#pragma once

#include <functional>
#include <optional>

#include "platform/clock.h"

// Follows the wait for the bootloader; every call is optional.
class BootloaderWaitObserver {
 public:
  virtual ~BootloaderWaitObserver() = default;
  // Before every attempt, and while the port is away before every pause
  // (at most 50 ms): the whole seconds left until the deadline, or -1
  // without one.
  virtual void Waiting(int /*secondsLeft*/) {}
  // The port vanished with the system's error `systemError`; the wait looks
  // for it under the same name until the deadline.
  virtual void PortVanished(int /*systemError*/, int /*secondsLeft*/) {}
  // The vanished port is back and open again, with the same settings.
  virtual void PortBack() {}
};

// How a wait for the bootloader ends.
enum class BootloaderWaitEnd {
  kAnswered,   // the handshake succeeded
  kCancelled,  // `cancelled` said so
  kStopped,    // a termination request came
  kTimedOut,   // the deadline passed with the port there
  kPortGone,   // the deadline passed while the port was away
};

struct BootloaderWait {
  // None: only the bootloader's answer, a cancel or a stop ends the wait.
  std::optional<platform::Clock::time_point> deadline;
  // Looked at after every pause, so a user's Cancel ends the wait within
  // one attempt; may be empty.
  std::function<bool()> cancelled;
  BootloaderWaitObserver* observer = nullptr;
};
