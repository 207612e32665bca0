// A stop request (Ctrl+C, a closed console) ends the window on the Win32
// face in any state, the system's own dialogs included, as the program's
// console handler raises it: from a thread of its own. A request cannot be
// taken back, so the runner starts this program once per case
// (--gtest_filter=*.<case>).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/termination.h"
#include "platform/win32/termination_event.h"
#include "platform/win32/wide_text.h"
#include "ui/property_com_port.h"
#include "ui/win32/win32_face.h"
#include "window_actions.h"
#include "window_under_test.h"

namespace win32_window_test {
namespace {

using Page = CProperty_COM_port;

// A port where nothing answers, and one that no device is behind.
int SilentPort() { return std::atoi(Environment("VELTRONA_TEST_STOP_PORT").c_str()); }
constexpr int kMissingPort = 63;

// An existing file of more than 2 bytes to update from.
std::string ThisProgram() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return platform::win32::Narrow(path);
}

class Win32WindowStop : public ::testing::Test {
 protected:
  void SetUp() override { platform::CatchTerminationRequests(); }

  // Raises Ctrl+C and checks that `open` went and the run ended.
  void StopAndExpectTheEnd(HWND open) {
    std::thread([] { platform::HandleConsoleEvent(CTRL_C_EVENT); }).join();
    EXPECT_TRUE(window.WaitForDestruction(open)) << "the open window stayed";
    EXPECT_TRUE(window.WaitUntilFinished()) << "the main window's run went on";
    EXPECT_EQ(platform::TerminationRequested(), 2);
  }

  // Starts an update on the silent port: the state message, or null.
  HWND StartWaiting() {
    PickPort(window, SilentPort());
    TypeFile(window, ThisProgram());
    PostClick(window, Page::kIdProgram);
    return window.WaitForActivation("Start Update");
  }

  WindowUnderTest window{{static_cast<unsigned>(SilentPort()), kMissingPort}};
};

TEST_F(Win32WindowStop, FileDialog) {
  PickPort(window, kMissingPort);
  PostClick(window, Page::kIdBrowse);
  HWND dialog = window.WaitForActivationOtherThan(window.Main());
  ASSERT_TRUE(dialog) << "no file dialog";
  StopAndExpectTheEnd(dialog);
}

TEST_F(Win32WindowStop, ResultBox) {
  PickPort(window, kMissingPort);
  TypeFile(window, ThisProgram());
  PostClick(window, Page::kIdProgram);
  HWND box = window.WaitForActivation(ui::win32::ApplicationName());
  ASSERT_TRUE(box) << "no box for the port that cannot be opened";
  StopAndExpectTheEnd(box);
}

TEST_F(Win32WindowStop, Waiting) {
  if (SilentPort() <= 0) GTEST_SKIP() << "no simulator: run through tests/windows/gui/run-win32-window-test";
  HWND message = StartWaiting();
  ASSERT_TRUE(message) << "no state message";
  StopAndExpectTheEnd(message);
}

// Logoff or shutdown during the wait: the system tells the main window that
// the session ends. The window winds down as on a closed console (SIGHUP).
TEST_F(Win32WindowStop, SessionEnd) {
  if (SilentPort() <= 0) GTEST_SKIP() << "no simulator: run through tests/windows/gui/run-win32-window-test";
  HWND message = StartWaiting();
  ASSERT_TRUE(message) << "no state message";
  SendMessageW(window.Main(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
  EXPECT_EQ(platform::TerminationRequested(), 0) << "asking is not yet ending";
  SendMessageW(window.Main(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(window.WaitForDestruction(message)) << "the state message stayed";
  EXPECT_TRUE(window.WaitUntilFinished()) << "the main window's run went on";
  EXPECT_EQ(platform::TerminationRequested(), 1);
}

}  // namespace
}  // namespace win32_window_test
