// Built without the Qt window.
#include <cstdio>

#include "app/window_entry.h"

int ShowMainWindow(int&, char**, C_Debug_Log&) {
  std::fputs("veltrona: this build has no window; give options for an unattended update (see --help)\n", stdout);
  return 0;
}
