#pragma once

#include <windows.h>

namespace ui::win32 {

// A message box or the file dialog runs the system's own message loop, which
// knows nothing of our stop request. While an object of this class lives,
// a stop request cancels the system's dialog that is active on this thread
// (and any that opens later), so the caller returns and winds down.
class SystemDialogStop {
 public:
  SystemDialogStop();
  ~SystemDialogStop();
  SystemDialogStop(const SystemDialogStop&) = delete;
  SystemDialogStop& operator=(const SystemDialogStop&) = delete;

 private:
  HHOOK m_hook = nullptr;
  HANDLE m_wait = nullptr;
};

}  // namespace ui::win32
