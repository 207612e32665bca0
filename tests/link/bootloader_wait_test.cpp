// The wait for the bootloader against the simulator: how each way of ending
// it is reached, and a port that vanishes while the device is switched off.
#include <cerrno>
#include <string>
#include <vector>

#include "debuglog/debug_log_probe.h"
#include "link_on_sim.h"

namespace {

using namespace std::chrono_literals;
using platform::Clock;

// Remembers what the wait reported.
class RecordedWait : public BootloaderWaitObserver {
 public:
  void Waiting(int secondsLeft) override {
    ++attempts;
    lastSecondsLeft = secondsLeft;
  }
  void PortVanished(int systemError, int secondsLeft) override {
    vanished.push_back(systemError);
    secondsLeftAtVanish = secondsLeft;
  }
  void PortBack() override { ++back; }

  int attempts = 0;
  int lastSecondsLeft = -2;
  std::vector<int> vanished;
  int secondsLeftAtVanish = -2;
  int back = 0;
};

TEST_F(LinkOnSim, TheWaitEndsAsItsCallerAsked) {
  const struct {
    const char* name;
    sim::SimOptions device;
    std::chrono::seconds waiting;  // 0: no deadline
    int cancelAfterAttempts;       // 0: never
    BootloaderWaitEnd end;
    bool portOpenAfter;
  } cases[] = {
      {"answered", {.powerCycleRequests = 2}, 10s, 0, BootloaderWaitEnd::kAnswered, true},
      {"silent until the deadline", {.silentHandshake = true}, 1s, 0, BootloaderWaitEnd::kTimedOut, true},
      {"cancelled", {.silentHandshake = true}, 0s, 3, BootloaderWaitEnd::kCancelled, true},
      {"vanished and back", {.powerCycleRequests = 1000, .vanishAfterRequests = 2, .returnAfterMs = 700}, 10s, 0,
       BootloaderWaitEnd::kAnswered, true},
      {"vanished for good", {.powerCycleRequests = 1000, .vanishAfterRequests = 2}, 2s, 0, BootloaderWaitEnd::kPortGone,
       false},
      {"cancelled while the port is away", {.powerCycleRequests = 1000, .vanishAfterRequests = 2}, 0s, 5,
       BootloaderWaitEnd::kCancelled, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    auto& device = StartSim(c.device);
    ASSERT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 0), 0);
    RecordedWait recorded;
    BootloaderWait wait;
    if (c.waiting.count() > 0) wait.deadline = Clock::now() + c.waiting;
    if (c.cancelAfterAttempts > 0) wait.cancelled = [&] { return recorded.attempts >= c.cancelAfterAttempts; };
    wait.observer = &recorded;
    const auto start = Clock::now();
    EXPECT_EQ(Link().COM_WaitForBootloader(wait), c.end);
    const auto took = Clock::now() - start;
    EXPECT_EQ(Link().IsOpen(), c.portOpenAfter);
    if (c.cancelAfterAttempts > 0) {
      EXPECT_EQ(recorded.attempts, c.cancelAfterAttempts) << "cancelled after the pause";
    }
    if (c.waiting.count() > 0 && c.end != BootloaderWaitEnd::kAnswered) {
      EXPECT_GE(took, c.waiting) << "waited until the deadline";
      EXPECT_LT(took, c.waiting + 1s) << "and not much longer";
      // The last report before the deadline rounds up to 1, or is 0 at
      // the deadline's own tick; the -2 of no report at all fails.
      EXPECT_TRUE(recorded.lastSecondsLeft == 0 || recorded.lastSecondsLeft == 1) << recorded.lastSecondsLeft;
    }
    if (c.device.vanishAfterRequests > 0) {
      EXPECT_EQ(recorded.vanished, std::vector<int>{EIO}) << "told once, with the system's error";
      if (c.waiting.count() > 0) {
        EXPECT_EQ(recorded.secondsLeftAtVanish, c.waiting.count());
      }
      EXPECT_EQ(recorded.back, c.device.returnAfterMs ? 1 : 0);
    }
    if (c.end == BootloaderWaitEnd::kAnswered) {
      EXPECT_TRUE(device.WaitUntil([&] { return device.Confirmed(); }, 5s));
    }
  }
}

TEST_F(LinkOnSim, AnAbsentPortIsLoggedOnceNotEveryLook) {
  StartSim({.powerCycleRequests = 1000, .vanishAfterRequests = 1, .returnAfterMs = 1500});
  ASSERT_EQ(log_.SetDirectory(Folder()), 0);
  log_.SetMaxLevel(5);
  log_.EnableOutputs(true, false, false, false);
  ASSERT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 0), 0);
  BootloaderWait wait;
  wait.deadline = Clock::now() + 10s;
  ASSERT_EQ(Link().COM_WaitForBootloader(wait), BootloaderWaitEnd::kAnswered);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(log_));

  const std::string log = test_support::ReadTextFile(Folder() + "/debug_log.txt");
  const std::string path = portMap_->LinkPath(kSimPort);
  EXPECT_NE(log.find("| L:2 | S:030 | COM_WaitForBootloader() - COM7 (" + path +
                     ") vanished (error 5); looking for it every 150 ms\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("| L:4 | S:030 | COM_WaitForBootloader() - COM7 (" + path + ") is back and open again\n"),
            std::string::npos)
      << log;
  // One open at the start, none for the looks that found nothing.
  std::size_t opens = 0;
  for (std::size_t at = log.find("COM_Open"); at != std::string::npos; at = log.find("COM_Open", at + 1)) ++opens;
  EXPECT_EQ(opens, 1u) << log;
}

TEST_F(LinkOnSim, AttemptsComeTheAnswerWindowAndAPauseApart) {
  // A device still off sees a request every answer window plus 10 ms, never
  // more often; a busy machine only spaces them further.
  auto& device = StartSim({.silentHandshake = true});
  ASSERT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 0), 0);
  BootloaderWait wait;
  wait.deadline = Clock::now() + 1200ms;
  const auto start = Clock::now();
  ASSERT_EQ(Link().COM_WaitForBootloader(wait), BootloaderWaitEnd::kTimedOut);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  const int attempts = device.HandshakeRequestsSeen();
  ASSERT_GT(attempts, 1);
  EXPECT_GE(took.count() / attempts, HandshakeAnswerWaitMs(115200) + 10 - 1)
      << attempts << " requests in " << took.count() << " ms";
}

}  // namespace
