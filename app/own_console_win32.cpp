#include "app/own_console.h"

#include <windows.h>

bool LeaveConsoleOfItsOwn() {
  // Room for two: one more than this process is all the answer needed.
  DWORD processes[2] = {};
  // 0: no console at all (from Windows 11 24H2 on, the manifest asks for
  // none where no caller has one); 2 or more: the caller's console.
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  return FreeConsole() != 0;
}
