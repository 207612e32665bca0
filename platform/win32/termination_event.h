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

// The end of the user's session (logoff, shutdown) as a termination request,
// counted as SIGHUP like a closed console. Returns at once.
void RequestSessionEndTermination();

// Blocks the calling thread (never the one that cleans up) until the main
// thread has closed the port and drained the log on its way out, or until
// a little less than the 5 s the system allows has passed.
void HoldUntilCleanedUp();

// Starts, once, a hidden top-level window on a thread of its own that turns
// the session's end (WM_QUERYENDSESSION, WM_ENDSESSION) into a termination
// request and holds the session's end until the program has cleaned up.
// CatchTerminationRequests starts it.
void WatchSessionEnd();

}  // namespace platform
