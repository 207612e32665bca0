// The Windows build: the unattended update only, so far.
#include <cstdio>

#include "app/window_entry.h"

int ShowMainWindow(int&, char**, C_Debug_Log&) {
  // Not 0: a script that started the program without options must not take
  // this for a finished update.
  std::fputs("veltrona: the window is not in this build; give options for an unattended update (see --help)\n",
             stderr);
  return kWindowNotStarted;
}
