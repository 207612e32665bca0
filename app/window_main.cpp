// The window program: veltrona starts it in its own place for an empty
// command line. Only this program links Qt.
#include "app/log_start.h"
#include "debuglog/debug_log.h"
#include "ui/run_main_window.h"

int main(int argc, char** argv) {
  // Destroyed after the window: the log drains its queue and stops.
  C_Debug_Log log;
  StartApplicationLog(log);
  return RunMainWindow(argc, argv, log);
}
