#pragma once

#include <windows.h>

namespace platform {

// A manual-reset event, set once a termination request has come: waits of
// the Windows layer take it beside their own object and end early.
HANDLE TerminationEvent();

// The console control handler CatchTerminationRequests installs. The system
// calls it on a thread of its own; tests call it so too, since a program
// without a console cannot raise the events.
BOOL WINAPI HandleConsoleEvent(DWORD event);

}  // namespace platform
