#pragma once

namespace ui::win32 {

// True when this process's window station has a visible display: a window
// made on another station (a service, a task that runs while nobody is
// logged on, an SSH session) is made without error but nobody ever sees it,
// so it is never closed.
bool WindowStationIsVisible();

}  // namespace ui::win32
