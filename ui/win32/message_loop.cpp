#include "ui/win32/message_loop.h"

#include <windows.h>

#include <chrono>

#include "platform/termination.h"
#include "platform/win32/termination_event.h"
#include "ui/win32/dialog_window_win32.h"

namespace ui::win32 {
namespace {

bool IsKey(const MSG& msg, WPARAM key) {
  return (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == key;
}

// Ctrl+Shift+key: the shortcut of the innermost of our windows around the
// keyboard focus that has one for the key.
bool TakeShortcut(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_SHIFT) >= 0) return false;
  const HWND desktop = GetDesktopWindow();
  for (HWND hwnd = msg.hwnd; hwnd && hwnd != desktop; hwnd = GetAncestor(hwnd, GA_PARENT)) {
    Win32DialogWindow* window = Win32DialogWindow::FromHandle(hwnd);
    if (window && window->TakeShortcut(msg.wParam)) return true;
  }
  return false;
}

// Escape in a message: the dialog manager would make it a press of the
// message's Cancel (id 2 is the cancel command), which only the user's
// deliberate press may be.
bool IsEscapeInMessage(const MSG& msg) {
  if (!IsKey(msg, VK_ESCAPE) && !(msg.message == WM_CHAR && msg.wParam == VK_ESCAPE)) return false;
  const Win32DialogWindow* window = Win32DialogWindow::FromHandle(GetAncestor(msg.hwnd, GA_ROOT));
  return window && window->Kind() == WindowKind::Message;
}

void HandleMessage(MSG& msg) {
  if (msg.hwnd) {
    if (TakeShortcut(msg) || IsEscapeInMessage(msg)) return;
    // Tab, arrows, Space and Enter move and press as in any dialog,
    // through the pages too (they are control parents).
    const HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    if (Win32DialogWindow::FromHandle(root) && IsDialogMessageW(root, &msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void DispatchPendingMessages() {
  MSG msg;
  while (!platform::TerminationRequested() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) HandleMessage(msg);
}

// Until a message, the stop request or `milliseconds`.
void WaitForMessage(DWORD milliseconds) {
  HANDLE stop = platform::TerminationEvent();
  MsgWaitForMultipleObjectsEx(stop ? 1 : 0, stop ? &stop : nullptr, milliseconds, QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
}

}  // namespace

void PumpMessagesUntil(platform::Clock::time_point deadline) {
  using std::chrono::milliseconds;
  while (!platform::TerminationRequested()) {
    // Rounded up, so the last sliver below a millisecond is waited too and
    // never polled through.
    const auto wait = std::chrono::ceil<milliseconds>(deadline - platform::Clock::now()).count();
    if (wait <= 0) return;
    WaitForMessage(static_cast<DWORD>(wait));
    DispatchPendingMessages();
  }
}

void RunMessagesUntilGone(const Win32DialogWindow& window) {
  while (window.Handle() && !platform::TerminationRequested()) {
    WaitForMessage(INFINITE);
    DispatchPendingMessages();
  }
}

}  // namespace ui::win32
