// The Windows build: the window runs in this process, on native dialogs.
#include <cstdio>

#include "app/batch_messages.h"
#include "app/batch_update.h"
#include "app/log_start.h"
#include "app/own_console.h"
#include "app/window_entry.h"
#include "platform/console_text.h"
#include "platform/termination.h"
#include "ui/quorlen_dlg.h"
#include "ui/win32/win32_face.h"

namespace {

const char kNoDisplayLine[] =
    "veltrona: no display to open the window on; for an unattended update give the options, "
    "for example: veltrona /C:3 /B:115200 /F:update.enc (see --help)\n";

}  // namespace

int ShowMainWindow(int&, char**, C_Debug_Log& log) {
  // Not 0: a script that started the program without options must not take
  // this for a finished update.
  if (!ui::win32::CanOpenWindows()) {
    platform::WriteText(stderr, kNoDisplayLine);
    return kWindowNotStarted;
  }
  // Started from Explorer or the Start menu: no console window beside the
  // window.
  LeaveConsoleOfItsOwn();
  StartApplicationLog(log);
  // Ctrl+C or a closed console close the window the way its own close
  // would, with the port closed and released.
  platform::CatchTerminationRequests();
  {
    ui::win32::Win32Face face;
    CQuorlenDlg mainWindow(face, log);
    if (!mainWindow.Create()) {
      platform::WriteText(stderr, "veltrona: the window's dialog resources are missing from this program\n");
      return kWindowNotStarted;
    }
    mainWindow.DoModal();
  }
  // Stopped on request: the same line and status as an unattended run.
  if (const int signal = platform::TerminationRequested()) {
    platform::WriteText(stderr, "veltrona: " + StoppedBySignalText(signal) + "\n");
    return kBatchStoppedBySignalBase + signal;
  }
  return 0;
}
