// Built with the Qt window.
#include "app/window_entry.h"
#include "ui/run_main_window.h"

int ShowMainWindow(int& argc, char** argv, C_Debug_Log& log) { return RunMainWindow(argc, argv, log); }
