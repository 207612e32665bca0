#pragma once

class C_Debug_Log;

// Creates the application, runs the main window modally until the user
// closes it and returns 0. Only for an empty command line: everything else
// runs without a display.
int RunMainWindow(int& argc, char** argv, C_Debug_Log& log);
