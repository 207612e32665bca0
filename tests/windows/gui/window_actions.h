#pragma once

#include <windows.h>

#include <string>

#include "window_under_test.h"

namespace win32_window_test {

// The environment variable `name`, or "".
std::string Environment(const char* name);

bool Enabled(HWND window);

// What the user's pick in a list of the COM Port page does: the selection
// moves, and the list tells its page (CB_SETCURSEL alone tells no one).
void PickListEntry(WindowUnderTest& window, int id, int index);
// Picks the port list's entry for COM `port`.
void PickPort(WindowUnderTest& window, int port);
// Typing a path into the file field: sent, so the field's change notice has
// run on return.
void TypeFile(WindowUnderTest& window, const std::string& path);
// Posts a click on an enabled button of the COM Port page: it runs when the
// page pumps, after this returns, so the test's thread stays free to watch.
// A posted click would press a disabled button too, which no user can: the
// button is checked first.
void PostClick(WindowUnderTest& window, int id);

}  // namespace win32_window_test
