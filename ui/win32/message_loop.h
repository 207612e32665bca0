#pragma once

#include "platform/clock.h"

namespace ui::win32 {

class Win32DialogWindow;

// Hands the thread's messages to our windows until `deadline`; the link's
// waits run this while the window is up. Blocks in the system between
// messages, never spins, and returns at once when the program is asked to
// stop. The deadline is kept by the thread's high-resolution timer, not by
// the system tick.
void PumpMessagesUntil(platform::Clock::time_point deadline);

// Hands the thread's messages to our windows until `window` has gone or
// the program is asked to stop.
void RunMessagesUntilGone(const Win32DialogWindow& window);

}  // namespace ui::win32
