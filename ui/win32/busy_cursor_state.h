#pragma once

namespace ui::win32 {

// The hourglass over every window of the program, on or off. Each of our
// dialogs asks this when the system wants a cursor for it.
void SetBusyCursorState(bool busy);
bool BusyCursorState();

}  // namespace ui::win32
