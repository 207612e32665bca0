#pragma once

#include <windows.h>

namespace platform::win32 {

// The calling thread's waitable timer of high resolution (made on first
// use, closed when the thread ends), for waits that must end on time and
// not on the system's 15.6 ms tick. Where the system has no such timer, a
// plain one with the tick raised to 1 ms; null when none can be made.
HANDLE ThreadPreciseTimer();

// Arms `timer` to fire `nanoseconds` from now; false when it cannot.
bool ArmTimer(HANDLE timer, long long nanoseconds);

}  // namespace platform::win32
