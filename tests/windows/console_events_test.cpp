// Console control events as the Windows build's termination requests. The
// request is process-wide and cannot be taken back, so these tests have a
// program of their own. A program whose output goes to files has no console
// to raise the events in, so the handler is called directly.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/termination.h"
#include "platform/win32/termination_event.h"

namespace {

TEST(ConsoleEvents, NamesKeepTheSignalNumbersOfTheExitCodes) {
  EXPECT_EQ(platform::TerminationSignalName(2), "SIGINT");
  EXPECT_EQ(platform::TerminationSignalName(1), "SIGHUP");
  EXPECT_EQ(platform::TerminationSignalName(15), "SIGTERM");
  EXPECT_EQ(platform::TerminationSignalName(9), "signal 9");
}

TEST(ConsoleEvents, CtrlCEndsASleepInProgressAsSigint) {
  platform::CatchTerminationRequests();
  ASSERT_EQ(platform::TerminationRequested(), 0);
  // An event the handler does not know goes on to the next handler.
  EXPECT_FALSE(platform::HandleConsoleEvent(0xFFFF));
  EXPECT_EQ(platform::TerminationRequested(), 0);

  // As the system does: the handler runs on a thread of its own while the
  // main thread sleeps.
  BOOL handled = FALSE;
  std::thread console([&handled] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    handled = platform::HandleConsoleEvent(CTRL_C_EVENT);
  });
  const auto start = platform::Clock::now();
  platform::SleepUntil(start + std::chrono::seconds(20));
  const auto slept = platform::Clock::now() - start;
  console.join();

  EXPECT_TRUE(handled);
  EXPECT_EQ(platform::TerminationRequested(), 2);
  EXPECT_LT(slept, std::chrono::seconds(5)) << "the sleep went on after Ctrl+C";
  // Once a request came, a new sleep does not begin.
  const auto again = platform::Clock::now();
  platform::SleepUntil(again + std::chrono::seconds(20));
  EXPECT_LT(platform::Clock::now() - again, std::chrono::seconds(1));
}

}  // namespace
