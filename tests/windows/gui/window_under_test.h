#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "debuglog/debug_log.h"
#include "ui/win32/dialog_window_win32.h"

namespace win32_window_test {

// The time any one wait of the tests may take.
constexpr std::chrono::milliseconds kPatience{30000};

// The program's real main window (CQuorlenDlg on the Win32 face), run on a
// user-interface thread of its own exactly as the program runs it, while the
// test's thread drives it through window messages and watches what the
// user-interface thread activates and destroys. One at a time.
class WindowUnderTest {
 public:
  // Returns once the main window is up (or a test failure says why not).
  // The port list offers `ports`: Wine lists only the ports its prefix had
  // when it started, not those the runner linked in since.
  explicit WindowUnderTest(std::vector<unsigned> ports = {});
  // Confirms any box, closes the main window and waits for the run to end.
  ~WindowUnderTest();
  WindowUnderTest(const WindowUnderTest&) = delete;
  WindowUnderTest& operator=(const WindowUnderTest&) = delete;

  HWND Main() const { return main_; }
  // A page is a child of the main window numbered like its template.
  HWND Page(int templateNumber) const { return GetDlgItem(main_, templateNumber); }
  HWND Control(int templateNumber, int id) const { return GetDlgItem(Page(templateNumber), id); }

  // Returns once the user-interface thread has handled everything sent or
  // posted to it before this call.
  void Flush();
  // The first window activated from now on (or since the last wait) whose
  // caption is `caption`; null after the time limit.
  HWND WaitForActivation(const std::string& caption);
  // The same for the first window activated that is not `other`.
  HWND WaitForActivationOtherThan(HWND other);
  // True once `window` has been destroyed; false after `limit`.
  bool WaitForDestruction(HWND window, std::chrono::milliseconds limit = kPatience);
  // True once the main window's modal run has ended.
  bool WaitUntilFinished();
  // The window of the user-interface thread that has the keyboard focus.
  HWND Focus() const;
  // Visible top-level windows of the user-interface thread with `caption`.
  std::vector<HWND> WindowsWithCaption(const std::string& caption) const;

 private:
  struct Event {
    enum Kind { Activated, Destroyed, Flushed } kind;
    HWND window;
    std::string caption;
  };
  static LRESULT CALLBACK WatchWindows(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK WatchMessages(int code, WPARAM wParam, LPARAM lParam);
  void Run();
  void Record(Event event);
  // Waits for the first event from the cursor on that `matches`; moves the
  // cursor past it.
  template <class Match>
  bool WaitFor(Match matches);

  std::vector<unsigned> ports_;
  C_Debug_Log log_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
  std::size_t cursor_ = 0;
  bool created_ = false;
  bool finished_ = false;
  HWND main_ = nullptr;
  DWORD threadId_ = 0;
  UINT flushMessage_ = 0;
  std::thread thread_;
};

// The texts of a window and its controls, UTF-8.
using ui::win32::WindowText;

}  // namespace win32_window_test
