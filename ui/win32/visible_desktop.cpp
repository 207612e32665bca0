/*
 * Reads the flags of the process's window station and takes any failed query to mean that nothing
 * is visible.
 */
#include "ui/win32/visible_desktop.h"

#include <windows.h>

namespace ui::win32 {

bool WindowStationIsVisible() {
  HWINSTA station = GetProcessWindowStation();
  if (station == nullptr) return false;
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  if (!GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed)) return false;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace ui::win32
