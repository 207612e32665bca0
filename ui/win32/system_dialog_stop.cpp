#include "ui/win32/system_dialog_stop.h"

#include <atomic>

#include "platform/termination.h"
#include "platform/win32/termination_event.h"

namespace ui::win32 {
namespace {

// The dialog last activated on the user-interface thread, for the system's
// thread that sees the stop request.
std::atomic<HWND> activeDialog{nullptr};

// IDCANCEL without a control behind it: what Escape does in the box and
// the file dialog alike.
void Cancel(HWND dialog) {
  if (dialog) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

LRESULT CALLBACK WatchActivation(int code, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE) {
    activeDialog.store(hwnd);
    // A request that came before the dialog was there: whichever of the two
    // sides comes second sees the other's part.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (platform::TerminationRequested()) Cancel(hwnd);
  } else if (code == HCBT_DESTROYWND) {
    HWND expected = hwnd;
    activeDialog.compare_exchange_strong(expected, nullptr);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK OnStopRequest(void*, BOOLEAN) { Cancel(activeDialog.load()); }

}  // namespace

SystemDialogStop::SystemDialogStop() {
  activeDialog.store(nullptr);
  m_hook = SetWindowsHookExW(WH_CBT, &WatchActivation, nullptr, GetCurrentThreadId());
  if (HANDLE stop = platform::TerminationEvent()) {
    if (!RegisterWaitForSingleObject(&m_wait, stop, &OnStopRequest, nullptr, INFINITE, WT_EXECUTEONLYONCE)) {
      m_wait = nullptr;
    }
  }
}

SystemDialogStop::~SystemDialogStop() {
  // Waits for a running callback, so none outlives this object.
  if (m_wait) UnregisterWaitEx(m_wait, INVALID_HANDLE_VALUE);
  if (m_hook) UnhookWindowsHookEx(m_hook);
  activeDialog.store(nullptr);
}

}  // namespace ui::win32
