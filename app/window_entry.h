#pragma once

class C_Debug_Log;

// Shows the main window modally and returns its exit status once the user
// closes it; a window that cannot be started gives kWindowNotStarted with
// one line on standard error. Each system has its own implementation, so
// the command line never loads a GUI library. The window side sets `log` up
// itself (StartApplicationLog).
int ShowMainWindow(int& argc, char** argv, C_Debug_Log& log);

// Empty command line, but no window: the unattended options are the way.
constexpr int kWindowNotStarted = 1;
