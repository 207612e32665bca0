#include "platform/terminal.h"

#include <windows.h>

namespace platform {

bool StandardErrorIsTerminal() {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  // A file or a pipe has no console mode.
  if (error == nullptr || error == INVALID_HANDLE_VALUE || !GetConsoleMode(error, &mode)) return false;
  // The progress line rewrites itself with terminal control sequences; a
  // console that cannot take them gets no progress line rather than junk.
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace platform
