#include "ui/win32/busy_cursor_state.h"

#include <windows.h>

namespace ui::win32 {
namespace {
bool busyCursor = false;
}  // namespace

void SetBusyCursorState(bool busy) {
  busyCursor = busy;
  // Now, not only at the next mouse move: the caller may keep the thread
  // busy for a while.
  SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

bool BusyCursorState() { return busyCursor; }

}  // namespace ui::win32
