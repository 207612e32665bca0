// Logoff and shutdown reach a program that loads user32.dll as window
// messages only: the console handler gets no CTRL_LOGOFF_EVENT or
// CTRL_SHUTDOWN_EVENT then. Every top-level window, hidden ones included,
// is asked (WM_QUERYENDSESSION) and then told (WM_ENDSESSION); the session
// may end the process as soon as the last window has answered the second.
// A window on a thread of its own can hold that answer while the main
// thread closes the port and drains the log, also while the main thread
// is busy in an update.
#include <windows.h>

#include <thread>

#include "platform/win32/termination_event.h"

namespace platform {
namespace {

constexpr wchar_t kClassName[] = L"VeltronaSessionEnd";

LRESULT CALLBACK SessionEndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_QUERYENDSESSION: return TRUE;  // never stands in the session's way
    case WM_ENDSESSION:
      if (wParam) {
        RequestSessionEndTermination();
        HoldUntilCleanedUp();
      }
      return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RunSessionEndWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = SessionEndProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassW(&windowClass)) return;
  // Top-level and never shown: a message-only window would hear nothing of
  // the session.
  HWND window = CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance,
                                nullptr);
  if (!window) return;  // no window station to make it on: nothing to hear
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

}  // namespace

void WatchSessionEnd() {
  static const bool started = [] {
    // Lives until the process ends; the process never waits for it.
    std::thread(RunSessionEndWindow).detach();
    return true;
  }();
  (void)started;
}

}  // namespace platform
