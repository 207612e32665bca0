#pragma once

#include <windows.h>

namespace ui::win32 {

// The resolution a window is shown at, in dots per inch (96 is 100 %): its
// screen's for a per-monitor aware program on Windows 10 1607 and later,
// the system's on older systems.
UINT WindowDpi(HWND hwnd);

// Bitmap `number` in the size for `dpi`: its rendering for that scale
// (resources `number` at 100 %, PICTURE<number>_150 and _200), else the next
// larger one scaled down (the largest scaled up beyond 200 %). Null when
// the program has no such bitmap. The caller deletes it.
HBITMAP LoadPictureForDpi(int number, UINT dpi);

// Icon `number` in the size the system gives `metric` (SM_CXICON,
// SM_CXSMICON) at `dpi`, from the icon's own sizes. The caller destroys it.
HICON LoadIconForDpi(int number, int metric, UINT dpi);

}  // namespace ui::win32
