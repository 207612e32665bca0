#include "window_under_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "ui/quorlen_dlg.h"
#include "ui/win32/dialog_window_win32.h"
#include "ui/win32/win32_face.h"

namespace win32_window_test {
namespace {

// The hooks run on the user-interface thread and know no object.
WindowUnderTest* running = nullptr;

}  // namespace

WindowUnderTest::WindowUnderTest(std::vector<unsigned> ports) : ports_(std::move(ports)) {
  flushMessage_ = RegisterWindowMessageW(L"VeltronaWindowTestFlush");
  running = this;
  thread_ = std::thread([this] { Run(); });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return created_; });
  lock.unlock();
  if (!main_) {
    ADD_FAILURE() << "the main window could not be built";
    return;
  }
  EXPECT_TRUE(WaitForActivation("Veltrona")) << "the main window did not come up";
}

WindowUnderTest::~WindowUnderTest() {
  // A failed test may leave a box up, which keeps the main window disabled.
  for (HWND box : WindowsWithCaption(ui::win32::ApplicationName())) PostMessageW(box, WM_COMMAND, IDOK, 0);
  if (main_) PostMessageW(main_, WM_CLOSE, 0, 0);
  if (!WaitUntilFinished()) {
    // Joining would hang the run; ending it keeps the failure visible.
    std::fputs("the main window did not close; ending the test program\n", stderr);
    std::fflush(stderr);
    std::_Exit(3);
  }
  thread_.join();
  running = nullptr;
}

void WindowUnderTest::Run() {
  threadId_ = GetCurrentThreadId();
  HHOOK windows = SetWindowsHookExW(WH_CBT, &WatchWindows, nullptr, threadId_);
  HHOOK messages = SetWindowsHookExW(WH_GETMESSAGE, &WatchMessages, nullptr, threadId_);
  {
    ui::win32::Win32Face face;
    CQuorlenDlg dialog(face, log_);
    dialog.TabCtrl().ComPage().SetPortEnumerator([this](std::vector<unsigned>& ports) { ports = ports_; });
    const bool built = dialog.Create();
    {
      std::lock_guard lock(mutex_);
      if (built) main_ = dynamic_cast<ui::win32::Win32DialogWindow&>(*dialog.Window()).Handle();
      created_ = true;
    }
    changed_.notify_all();
    if (built) dialog.DoModal();
  }
  UnhookWindowsHookEx(messages);
  UnhookWindowsHookEx(windows);
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

LRESULT CALLBACK WindowUnderTest::WatchWindows(int code, WPARAM wParam, LPARAM lParam) {
  const HWND window = reinterpret_cast<HWND>(wParam);
  if (running && code == HCBT_ACTIVATE) running->Record({Event::Activated, window, WindowText(window)});
  if (running && code == HCBT_DESTROYWND) running->Record({Event::Destroyed, window, {}});
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK WindowUnderTest::WatchMessages(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const MSG*>(lParam);
  if (running && code == HC_ACTION && wParam == PM_REMOVE && message->message == running->flushMessage_) {
    running->Record({Event::Flushed, nullptr, std::to_string(message->wParam)});
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void WindowUnderTest::Record(Event event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  changed_.notify_all();
}

template <class Match>
bool WindowUnderTest::WaitFor(Match matches) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kPatience, [&] {
    for (; cursor_ < events_.size(); ++cursor_) {
      if (matches(events_[cursor_])) {
        ++cursor_;
        return true;
      }
    }
    return false;
  });
}

void WindowUnderTest::Flush() {
  static unsigned next = 0;
  const std::string id = std::to_string(++next);
  PostThreadMessageW(threadId_, flushMessage_, next, 0);
  EXPECT_TRUE(WaitFor([&](const Event& e) { return e.kind == Event::Flushed && e.caption == id; }))
      << "the user-interface thread handled nothing for " << kPatience.count() << " ms";
}

HWND WindowUnderTest::WaitForActivation(const std::string& caption) {
  HWND found = nullptr;
  WaitFor([&](const Event& e) {
    if (e.kind != Event::Activated || e.caption != caption) return false;
    found = e.window;
    return true;
  });
  return found;
}

HWND WindowUnderTest::WaitForActivationOtherThan(HWND other) {
  HWND found = nullptr;
  WaitFor([&](const Event& e) {
    if (e.kind != Event::Activated || e.window == other) return false;
    found = e.window;
    return true;
  });
  return found;
}

bool WindowUnderTest::WaitForDestruction(HWND window, std::chrono::milliseconds limit) {
  // Destroyed before the wait began counts too.
  if (!IsWindow(window)) return true;
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] {
    for (const Event& e : events_) {
      if (e.kind == Event::Destroyed && e.window == window) return true;
    }
    return false;
  });
}

bool WindowUnderTest::WaitUntilFinished() {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kPatience, [this] { return finished_; });
}

HWND WindowUnderTest::Focus() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(threadId_, &info) ? info.hwndFocus : nullptr;
}

std::vector<HWND> WindowUnderTest::WindowsWithCaption(const std::string& caption) const {
  struct Search {
    std::string caption;
    std::vector<HWND> found;
  } search{caption, {}};
  EnumThreadWindows(
      threadId_,
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (IsWindowVisible(window) && WindowText(window) == s->caption) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace win32_window_test
