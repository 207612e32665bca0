#pragma once

#include <string>

namespace platform {

// Ctrl+C, a kill and a closed terminal (SIGINT, SIGTERM, SIGHUP) become a
// request to stop instead of ending the process on the spot, so the port is
// closed and released and the log drained on the way out. Waits return
// early once a request came; callers look at TerminationRequested().
void CatchTerminationRequests();

// 0, or the number of the first termination signal that came.
int TerminationRequested();

// A descriptor that becomes readable once a request came, for an event loop
// to watch beside its other sources; -1 before CatchTerminationRequests() or
// where the system has none. It is never read: one request ends the program.
int TerminationNoticeDescriptor();

// "SIGINT", "SIGTERM", "SIGHUP", or "signal N" for another number.
std::string TerminationSignalName(int signal);

// Writing to a reader that has gone (a calling script stopped reading our
// output) fails with an error instead of ending the process.
void IgnoreBrokenPipes();

}  // namespace platform
