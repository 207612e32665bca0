#include "ui/win32/message_loop.h"

#include <windows.h>

#include <chrono>

#include "platform/termination.h"
#include "platform/win32/precise_timer.h"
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

// Until a message, the stop request or `deadline`. A wait's own time-out
// runs on the system tick (15.6 ms unless the process asks for a finer one,
// which Windows 11 ignores for a hidden or minimised window), which would
// stretch every 1 ms and 10 ms pause of the link to 15.6 ms: the deadline
// is the thread's high-resolution timer, waited on with the messages.
void WaitForMessageUntil(platform::Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - platform::Clock::now()).count();
  if (left <= 0) return;
  HANDLE timer = platform::win32::ThreadPreciseTimer();
  if (!platform::win32::ArmTimer(timer, left)) {
    // No timer: the tick's precision, rounded up so the last sliver below
    // a millisecond is waited too and never polled through.
    WaitForMessage(static_cast<DWORD>((left + 999'999) / 1'000'000));
    return;
  }
  HANDLE objects[2] = {timer, platform::TerminationEvent()};
  MsgWaitForMultipleObjectsEx(objects[1] ? 2 : 1, objects, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace

void PumpMessagesUntil(platform::Clock::time_point deadline) {
  while (!platform::TerminationRequested() && platform::Clock::now() < deadline) {
    WaitForMessageUntil(deadline);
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
