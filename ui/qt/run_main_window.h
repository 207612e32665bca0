#pragma once

class C_Debug_Log;

// Exit status when the window cannot be opened because there is no display.
// It lies outside the unattended update's codes, which are all 0 or negative.
constexpr int kNoDisplayExitCode = 1;

// Creates the application, runs the main window modally until the user
// closes it and returns 0. Only for an empty command line: everything else
// runs without a display. Where no display can be opened it prints one line
// on stderr and returns kNoDisplayExitCode.
int RunMainWindow(int& argc, char** argv, C_Debug_Log& log);
