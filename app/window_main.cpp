// The window program: veltrona starts it in its own place for an empty
// command line. Only this program links Qt.
#include <cstdio>

#include "app/batch_messages.h"
#include "app/batch_update.h"
#include "app/log_start.h"
#include "debuglog/debug_log.h"
#include "platform/console_text.h"
#include "platform/termination.h"
#include "ui/qt/run_main_window.h"

int main(int argc, char** argv) {
  int status = 0;
  {
    // Destroyed after the window: the log drains its queue and stops.
    C_Debug_Log log;
    StartApplicationLog(log);
    status = RunMainWindow(argc, argv, log);
  }
  // Stopped by a signal: the window has closed the port, the log is written;
  // the same line and status as an unattended run.
  if (const int signal = platform::TerminationRequested()) {
    platform::WriteText(stderr, "veltrona: " + StoppedBySignalText(signal) + "\n");
    return kBatchStoppedBySignalBase + signal;
  }
  return status;
}
