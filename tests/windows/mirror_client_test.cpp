// A mirror client on Windows sends what it likes and leaves when it likes:
// its input is never read, and unread input must not keep the log's worker
// busy.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "debuglog/debug_log.h"
#include "debuglog/debug_log_probe.h"
#include "log_test_support.h"

namespace {

constexpr bool kText = true;

double ProcessorSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

TEST(MirrorClient, UnreadInputKeepsNoCoreBusyAndTheClientIsStillSeenLeaving) {
  logtest::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::unique_ptr<C_Debug_Log> log = logtest::MakeLog(dir);
  log->SetMaxLevel(5);
  log->EnableOutputs(false, false, true, false);
  ASSERT_TRUE(DebugLogProbe::WaitForMirrorState(*log, kText, 1));
  logtest::LoopbackClient client;
  ASSERT_TRUE(client.Connect(DebugLogProbe::MirrorPort(*log, kText)));
  ASSERT_TRUE(DebugLogProbe::WaitForMirrorState(*log, kText, 2));

  client.Send(std::string(5000, 'x'));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the input has arrived
  const double before = ProcessorSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // Low: under Wine most of what a spinning wait costs falls to the Wine
  // server, not to this process (a spinning worker showed 0.16 s here).
  EXPECT_LT(ProcessorSeconds() - before, 0.05) << "processor seconds in one idle second";

  log->LogText(4, "still served", 9);
  const std::string line = "hh:mm:ss,mmm | L:4 | S:009 | still served\r\n";
  EXPECT_EQ(logtest::MaskTimes(client.ReadExactly(line.size())), line);

  // Windows shows the end only behind the unread input; the next entry
  // brings the worker round to look.
  client.Close();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  log->LogText(4, "after the client", 9);
  EXPECT_TRUE(DebugLogProbe::WaitForMirrorState(*log, kText, 1)) << "the client's leaving is seen";
}

}  // namespace
