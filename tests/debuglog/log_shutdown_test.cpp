// Ending the log at program exit: drain what is queued, then stop the worker
// without ever hanging the exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "debuglog/debug_log.h"
#include "debuglog/debug_log_probe.h"
#include "log_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(Shutdown, WritesEverythingQueuedBeforeTheWorkerEnds) {
  logtest::TempDir dir;
  auto log = logtest::MakeLog(dir);
  log->EnableOutputs(true, false, false, false);
  DebugLogProbe::PauseWorker(*log);
  for (int i = 0; i < 1000; ++i) log->LogText(1, ("entry " + std::to_string(i)).c_str(), 9);
  DebugLogProbe::ResumeWorker(*log);
  log.reset();

  const auto lines = logtest::SplitLines(logtest::ReadWholeFile(dir.File("debug_log.txt")));
  ASSERT_EQ(lines.size(), 1001u);
  EXPECT_NE(lines.back().find("entry 999"), std::string::npos);
}

TEST(Shutdown, ABlockedOutputDelaysTheEndByAtMostAboutOneAndAHalfSeconds) {
  logtest::TempDir dir;
  auto log = logtest::MakeLog(dir);
  log->EnableOutputs(true, false, false, false);
  // The worker stalls in its first entry, as in a write to a hung network
  // drive.
  std::unique_lock stalled = DebugLogProbe::StallWorker(*log);
  ASSERT_TRUE(stalled.owns_lock());
  const std::string text(1000, 'z');
  for (int i = 0; i < 1000; ++i) log->LogText(1, text.c_str(), 9);
  ASSERT_GT(DebugLogProbe::QueueCount(*log), 0);

  const auto start = Clock::now();
  log.reset();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  // About 1 s of draining and 0.5 s of waiting; generous for a loaded machine.
  EXPECT_GE(took.count(), 1400);
  EXPECT_LT(took.count(), 4000);
  // The worker left behind goes on, sees the stop and ends on its own.
  stalled.unlock();
}

}  // namespace
