#pragma once

#include <string>

// Called first on the log worker's own thread: it runs below normal
// priority, so logging never competes with the update, and a write to a
// reader that has gone (a log file that is a pipe) fails instead of raising
// a signal that would end the program. Failures are ignored.
void PrepareWorkerThread();

// The folder of the running program, ending in a separator; empty when it
// cannot be told.
std::string ProgramDirectory();
