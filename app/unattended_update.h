#pragma once

#include <string>

class C_Debug_Log;

// The unattended update for a command line that is not empty: one port as
// it has always run, or several ports of a fixture at once; with --report,
// a record of every device. Returns the exit code.
int RunUnattendedUpdate(C_Debug_Log& log, const std::string& commandLine);
