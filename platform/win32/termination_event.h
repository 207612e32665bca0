#pragma once

#include <windows.h>

namespace platform {

// A manual-reset event, set once a termination request has come: waits of
// the Windows layer take it beside their own object and end early.
HANDLE TerminationEvent();

}  // namespace platform
