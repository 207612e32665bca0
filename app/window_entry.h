#pragma once

class C_Debug_Log;

// Shows the main window modally and returns when the user closes it.
int ShowMainWindow(int& argc, char** argv, C_Debug_Log& log);
