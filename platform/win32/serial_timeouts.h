#pragma once

#include <windows.h>

namespace platform::win32 {

// The communications time-outs a port runs with: reads return at once with
// what has arrived, or, with `readTimeoutMs` above 0 and nothing waiting,
// wait that long for the first byte. Writes end after a few seconds.
COMMTIMEOUTS PortTimeouts(DWORD readTimeoutMs);

}  // namespace platform::win32
