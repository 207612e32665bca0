#pragma once

class C_Debug_Log;

// Shows the main window modally; returns 0 when the user closes it, another
// status when no window could be opened.
int ShowMainWindow(int& argc, char** argv, C_Debug_Log& log);
