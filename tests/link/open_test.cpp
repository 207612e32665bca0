#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link_on_sim.h"
#include "platform/clock.h"
#include "platform/message_pump.h"

namespace {

TEST_F(LinkOnSim, ChecksArgumentsBeforeTouchingAnOpenPort) {
  StartSim();
  ASSERT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 0), 0);

  const struct {
    const char* name;
    int port, baud;
    unsigned parity;
    int byteSize;
    unsigned stopBits;
    int expected;
  } refusals[] = {
      {"port 0", 0, 115200, 0, 8, 0, -1},         {"port 65", 65, 115200, 0, 8, 0, -1},
      {"250000 baud", 3, 250000, 0, 8, 0, -2},    {"1000000 baud", 3, 1000000, 0, 8, 0, -2},
      {"100 baud", 3, 100, 0, 8, 0, -2},          {"parity 5", 3, 115200, 5, 8, 0, -3},
      {"negative parity", 3, 115200, static_cast<unsigned>(-1), 8, 0, -3},
      {"6 data bits", 3, 115200, 0, 6, 0, -4},    {"9 data bits", 3, 115200, 0, 9, 0, -4},
      {"stop-bit code 3", 3, 115200, 0, 8, 3, -5},
      {"negative stop-bit code", 3, 115200, 0, 8, static_cast<unsigned>(-2), -5},
  };
  for (const auto& r : refusals) {
    EXPECT_EQ(Link().COM_Open(r.port, r.baud, r.parity, r.byteSize, r.stopBits), r.expected) << r.name;
    EXPECT_EQ(Link().LastFailure(), "~COM_Open() parameter error") << r.name;
    EXPECT_TRUE(Link().IsOpen()) << r.name << ": a refused call leaves the open port open";
  }
}

TEST_F(LinkOnSim, AcceptsTheOddRatesExactlyAndReportsPlatformFailures) {
  StartSim();
  for (int rate : {14400, 56000, 128000, 256000, 230400, 460800, 921600}) {
    EXPECT_EQ(Link().COM_Open(kSimPort, rate, 0, 8, 0), 0) << rate;
  }
  // Linux has no one and a half stop bits: the line settings cannot be made.
  EXPECT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 1), -9);
  EXPECT_EQ(Link().LastFailure(), "~COM_Open() SetCommState() = 22");
  EXPECT_FALSE(Link().IsOpen()) << "a port that cannot be used is released at once";
  int other = open(sim_->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0) << "the exclusive mark is off: " << std::strerror(errno);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "the lock is off";
  close(other);

  // COM64 passes the checks but maps to nothing here.
  EXPECT_EQ(Link().COM_Open(64, 115200, 0, 8, 0), -6);
  EXPECT_FALSE(Link().IsOpen());
  EXPECT_EQ(Link().LastSystemError(), ENOENT);
}

TEST_F(LinkOnSim, APortHeldByAnotherProgramIsRefused) {
  StartSim();
  // Another program holding the port the way this tool does.
  int other = open(sim_->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 0), -6);
  EXPECT_EQ(Link().LastSystemError(), EBUSY);
  EXPECT_EQ(Link().LastFailure(), "~COM_Open() CreateFile() = " + std::to_string(EBUSY));
  close(other);
  EXPECT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 0), 0);
}

TEST_F(LinkOnSim, SendsABufferUnchangedAndNeedsAnOpenPort) {
  auto& device = StartSim({.silentHandshake = true});
  const unsigned char bytes[] = {0xFD, 0x07, 0x07, 0xFE};
  EXPECT_EQ(Link().COM_SendBuffer(bytes, 4), -1);
  EXPECT_EQ(Link().LastFailure(), "~COM_SendBuffer() no connection");

  ASSERT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 0), 0);
  EXPECT_EQ(Link().COM_SendBuffer(bytes, 4), 0);
  EXPECT_TRUE(device.WaitUntil([&] { return device.ReceivedBytes().size() >= 4; }, std::chrono::seconds(5)));
  EXPECT_EQ(device.ReceivedBytes(), sim::Bytes(bytes, bytes + 4));

  Link().COM_Close();
  Link().COM_Close();
  EXPECT_FALSE(Link().IsOpen());
}

TEST(Link, WaitsAtLeastTheTimeAskedAndZeroNotAtAll) {
  C_Debug_Log log;
  CCommunication_COM link(log);
  auto start = platform::Clock::now();
  link.WaitPumpingMessages(50);
  EXPECT_GE(platform::Clock::now() - start, std::chrono::milliseconds(50));
  start = platform::Clock::now();
  link.WaitPumpingMessages(0);
  link.WaitPumpingMessages(-5);
  EXPECT_LT(platform::Clock::now() - start, std::chrono::milliseconds(20));
}

TEST(Link, WaitsDeliverWindowEventsThroughThePumpHook) {
  C_Debug_Log log;
  CCommunication_COM link(log);
  int pumped = 0;
  platform::SetPumpHook([&](platform::Clock::time_point deadline) {
    ++pumped;
    platform::SleepUntil(deadline);
  });
  link.WaitPumpingMessages(5);
  platform::SetPumpHook({});
  EXPECT_EQ(pumped, 1);
}

}  // namespace
