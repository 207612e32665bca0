// The simulated bootloader in-process, met from the tool's side of the pty
// by a bare client: what it answers, when, and what it records.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <thread>

#include "platform/serial_port.h"
#include "tests/support/pty_client.h"
#include "tests/support/simulated_device.h"
#include "tests/support/update_file.h"
#include "tools/sim/hex_bytes.h"

namespace {

using namespace std::chrono_literals;
using sim::Bytes;
using test_support::Frame;
using test_support::PtyClient;
using test_support::SimulatedDevice;
using Clock = std::chrono::steady_clock;

const Bytes kRequest{0xF0};
const Bytes kConfirmation{0xF1};
const Bytes kDefaultAnswer{0xFE, 0x01, 0x00, 0x01, 0xFF};

Bytes Repeat(const Bytes& bytes, int times) {
  Bytes all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), bytes.begin(), bytes.end());
  return all;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string Hex(const Bytes& bytes) { return sim::FormatHexBytes(bytes); }

// Opens the slave and completes the handshake.
void ConnectAndConfirm(SimulatedDevice& device, PtyClient& client) {
  ASSERT_EQ(client.Open(device.SlavePath()), 0);
  ASSERT_TRUE(client.Write(kRequest));
  ASSERT_EQ(Hex(client.Read(5)), Hex(kDefaultAnswer));
  ASSERT_TRUE(client.Write(kConfirmation));
  ASSERT_TRUE(device.WaitUntil([&] { return device.Sim().Confirmed(); }));
}

TEST(SimulatedBootloader, AnswersHandshakeRequestsAsConfigured) {
  Bytes thirtyThree(33, 0xFE);
  struct Case {
    const char* name;
    sim::SimOptions options;
    int requests;  // sent one after another, before any confirmation
    Bytes expected;  // everything the device sends in return, in order
  };
  const Case cases[] = {
      {"first request answered", {}, 1, kDefaultAnswer},
      {"every retry before the confirmation answered", {}, 3, Repeat(kDefaultAnswer, 3)},
      // The answers come only for the requests after the power cycle; the
      // ignored ones would otherwise show as extra answers in front.
      {"power cycle swallows the first requests", {.powerCycleRequests = 3}, 5, Repeat(kDefaultAnswer, 2)},
      {"version and device id", {.major = 2, .minor = 0x05, .deviceId = 11}, 1, {0xFE, 0x02, 0x05, 0x0B, 0xFF}},
      {"answer of 4 bytes", {.rawAnswer = Bytes{0xFE, 0x01, 0x00, 0x01}}, 1, {0xFE, 0x01, 0x00, 0x01}},
      {"answer of 6 bytes", {.rawAnswer = Bytes{0x00, 0xFE, 0x01, 0x00, 0x01, 0xFF}}, 1, {0x00, 0xFE, 0x01, 0x00, 0x01, 0xFF}},
      {"answer of 33 bytes", {.rawAnswer = thirtyThree}, 1, thirtyThree},
      {"answer that ends in 00", {.rawAnswer = Bytes{0xFE, 0x01, 0x05, 0x0B, 0x00}}, 1, {0xFE, 0x01, 0x05, 0x0B, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedDevice device(c.options);
    ASSERT_TRUE(device.Ready());
    PtyClient client;
    ASSERT_EQ(client.Open(device.SlavePath()), 0);
    for (int i = 0; i < c.requests; ++i) ASSERT_TRUE(client.Write(kRequest));
    EXPECT_EQ(Hex(client.Read(c.expected.size())), Hex(c.expected));
    EXPECT_TRUE(device.WaitUntil([&] { return device.Sim().HandshakeRequestsSeen() == c.requests; }));
    EXPECT_FALSE(device.Sim().Confirmed());
  }
}

TEST(SimulatedBootloader, SilentHandshakeNeverAnswersAndIsNeverConfirmed) {
  SimulatedDevice device({.silentHandshake = true});
  ASSERT_TRUE(device.Ready());
  PtyClient client;
  ASSERT_EQ(client.Open(device.SlavePath()), 0);
  ASSERT_TRUE(client.Write(Join({kRequest, kRequest, kConfirmation})));
  ASSERT_TRUE(device.WaitUntil([&] { return device.Sim().ReceivedBytes().size() == 3; }));
  // Nothing may come; waiting a while is the only way to see silence.
  EXPECT_TRUE(client.Read(1, 300ms).empty());
  EXPECT_FALSE(device.Sim().Confirmed());
}

TEST(SimulatedBootloader, AnswerDelayHoldsTheAnswerBack) {
  SimulatedDevice device({.answerDelayMs = 300});
  ASSERT_TRUE(device.Ready());
  PtyClient client;
  ASSERT_EQ(client.Open(device.SlavePath()), 0);
  Clock::time_point sent = Clock::now();
  ASSERT_TRUE(client.Write(kRequest));
  // The tool looks after 50 ms: by then nothing is there.
  EXPECT_TRUE(client.Read(1, 50ms).empty());
  EXPECT_EQ(Hex(client.Read(5)), Hex(kDefaultAnswer));
  EXPECT_GE(Clock::now() - sent, 300ms);
}

TEST(SimulatedBootloader, AnswersFramesFromTheScriptAndAssemblesTheAcceptedImage) {
  const Bytes a = Frame({0xAA, 0xBB, 0xCC});
  const Bytes b = Frame({0xDD});
  const Bytes c = Frame({});
  struct Case {
    const char* name;
    std::string script;
    std::vector<Bytes> frames;     // sent in order, a resend is just sent again
    std::vector<Bytes> responses;  // read after each frame; empty: silence
    Bytes image;
  };
  const Case cases[] = {
      {"accept, refuse, accept the resend, not valid device", "11,22,11,33", {a, b, b, c}, {{0x11}, {0x22}, {0x11}, {0x33}}, Join({a, b, c})},
      {"FF bytes in front of the response", "FF FF 11", {a}, {{0xFF, 0xFF, 0x11}}, a},
      {"not ready and unexpected bytes refuse", "FE,55,11", {a, a, a}, {{0xFE}, {0x55}, {0x11}}, a},
      // The silence shows by the next frame's response arriving first.
      {"silence, then the resend is accepted", "-,11", {a, a}, {{}, {0x11}}, a},
      {"stray second byte", "11 11,11", {a, b}, {{0x11, 0x11}, {0x11}}, Join({a, b})},
      {"every frame past the script is accepted", "22", {a, a, b, c}, {{0x22}, {0x11}, {0x11}, {0x11}}, Join({a, b, c})},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    SimulatedDevice device({.responseScript = tc.script});
    ASSERT_TRUE(device.Ready());
    PtyClient client;
    ConnectAndConfirm(device, client);
    for (std::size_t i = 0; i < tc.frames.size(); ++i) {
      ASSERT_TRUE(client.Write(tc.frames[i]));
      if (!tc.responses[i].empty()) {
        EXPECT_EQ(Hex(client.Read(tc.responses[i].size())), Hex(tc.responses[i])) << "frame " << i;
      }
    }
    EXPECT_TRUE(device.WaitUntil([&] { return device.Sim().ReceivedFrames().size() == tc.frames.size(); }));
    EXPECT_EQ(device.Sim().ReceivedFrames(), tc.frames);
    EXPECT_EQ(Hex(device.Sim().AcceptedImage()), Hex(tc.image));
  }
}

TEST(SimulatedBootloader, CutsFramesByTheirLengthPrefixHoweverTheBytesArrive) {
  SimulatedDevice device;
  ASSERT_TRUE(device.Ready());
  PtyClient client;
  ConnectAndConfirm(device, client);
  const Bytes big = Frame(test_support::Payload(276, 1));
  const Bytes empty = Frame({});
  const Bytes small = Frame({0x01, 0x02});
  // One byte of the length first, then the rest; then three frames in one write.
  ASSERT_TRUE(client.Write({big[0]}));
  ASSERT_TRUE(device.WaitUntil([&] { return device.Sim().ReceivedBytes().size() == 3; }));
  ASSERT_TRUE(client.Write(Bytes(big.begin() + 1, big.end())));
  EXPECT_EQ(Hex(client.Read(1)), "11");
  ASSERT_TRUE(client.Write(Join({empty, small, big})));
  EXPECT_EQ(Hex(client.Read(3)), "11 11 11");
  EXPECT_EQ(device.Sim().ReceivedFrames(), (std::vector<Bytes>{big, empty, small, big}));
  EXPECT_EQ(device.Sim().AcceptedImage(), Join({big, empty, small, big}));
}

TEST(SimulatedBootloader, DelayedStepAnswersLateWhileLaterFramesStillGetTheirTurn) {
  SimulatedDevice device({.responseScript = "d400:11,22"});
  ASSERT_TRUE(device.Ready());
  PtyClient client;
  ConnectAndConfirm(device, client);
  Clock::time_point sent = Clock::now();
  ASSERT_TRUE(client.Write(Frame({0x01})));
  ASSERT_TRUE(client.Write(Frame({0x01})));  // the tool's resend after its own timeout
  // The resend's 22 is due at once, the first frame's 11 only later.
  EXPECT_EQ(Hex(client.Read(2)), "22 11");
  EXPECT_GE(Clock::now() - sent, 400ms);
}

TEST(SimulatedBootloader, PacingMakesEveryByteTakeItsWireTime) {
  // 960 baud: one byte per 10.4 ms. A 20-byte frame and its one-byte
  // response take at least 21 byte times, about 219 ms.
  SimulatedDevice device({.paceBaud = 960});
  ASSERT_TRUE(device.Ready());
  PtyClient client;
  ConnectAndConfirm(device, client);
  Clock::time_point sent = Clock::now();
  ASSERT_TRUE(client.Write(Frame(test_support::Payload(18, 2))));
  EXPECT_EQ(Hex(client.Read(1)), "11");
  EXPECT_GE(Clock::now() - sent, 210ms);
}

TEST(SimulatedBootloader, SeesTheToolComeAndGoAndServesItAgain) {
  SimulatedDevice device({.responseScript = "11"});
  ASSERT_TRUE(device.Ready());
  sim::BootloaderSim& sim = device.Sim();
  EXPECT_FALSE(sim.ToolConnected());
  {
    PtyClient client;
    ConnectAndConfirm(device, client);
    ASSERT_EQ(ioctl(client.Fd(), TIOCEXCL), 0);  // as the tool's serial port does
    ASSERT_TRUE(client.Write(Frame({0x42})));
    EXPECT_EQ(Hex(client.Read(1)), "11");
    EXPECT_TRUE(device.WaitUntil([&] { return sim.ToolOpens() == 1 && sim.ToolConnected(); }));
  }
  EXPECT_TRUE(device.WaitUntil([&] { return sim.ToolCloses() == 1 && !sim.ToolConnected(); }));

  // A new run of the tool after the device was switched off and on. The
  // first run's exclusive flag must be gone, or an unprivileged tool would
  // get EBUSY.
  sim.PowerCycle();
  PtyClient again;
  ConnectAndConfirm(device, again);
  int exclusive = -1;
  ASSERT_EQ(ioctl(again.Fd(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  ASSERT_TRUE(again.Write(Frame({0x43})));
  EXPECT_EQ(Hex(again.Read(1)), "11");
  EXPECT_TRUE(device.WaitUntil([&] { return sim.ToolOpens() == 2; }));
  EXPECT_EQ(sim.HandshakeRequestsSeen(), 2);
  EXPECT_EQ(sim.AcceptedImage(), Join({Frame({0x42}), Frame({0x43})}));
}

TEST(SimulatedBootloader, SlaveIsRawBeforeTheToolSetsAnyMode) {
  SimulatedDevice device;
  ASSERT_TRUE(device.Ready());
  PtyClient client;
  ASSERT_EQ(client.Open(device.SlavePath(), /*raw=*/false), 0);
  // A cooked line would turn 0A into 0D 0A and swallow or echo others.
  ASSERT_TRUE(client.Write({0x0A, 0x0D, 0x03, 0xF0}));
  EXPECT_EQ(Hex(client.Read(5)), Hex(kDefaultAnswer));
  EXPECT_EQ(Hex(device.Sim().ReceivedBytes()), "0A 0D 03 F0");
}

TEST(SimulatedBootloader, WorksWithTheToolsSerialPort) {
  SimulatedDevice device;
  ASSERT_TRUE(device.Ready());
  platform::SerialPort port;
  ASSERT_EQ(port.Open(device.SlavePath()), 0);
  ASSERT_EQ(port.ApplyLineSettings({}), 0);
  ASSERT_EQ(port.Write(kRequest.data(), 1), 0);
  ASSERT_TRUE(device.WaitUntil([&] { return device.Sim().SentBytes().size() == 5; }));
  int waiting = 0;
  for (auto deadline = Clock::now() + 5s; waiting < 5 && Clock::now() < deadline;) {
    port.WaitForInput(100000);
    ASSERT_EQ(port.BytesWaiting(waiting), 0);
  }
  ASSERT_EQ(waiting, 5);
  Bytes answer(5);
  ASSERT_EQ(port.Read(answer.data(), 5), 0);
  EXPECT_EQ(answer, kDefaultAnswer);
  port.Close();
  EXPECT_TRUE(device.WaitUntil([&] { return device.Sim().ToolCloses() == 1; }));
}

TEST(SimulatedBootloader, ReportsPausesShorterThanTheBootloaderNeeds) {
  // A tool that keeps no pause at all: every check speaks up.
  SimulatedDevice device({.powerCycleRequests = 1});
  ASSERT_TRUE(device.Ready());
  PtyClient client;
  ASSERT_EQ(client.Open(device.SlavePath()), 0);
  ASSERT_TRUE(client.Write(Join({kRequest, kRequest})));
  ASSERT_EQ(Hex(client.Read(5)), Hex(kDefaultAnswer));
  ASSERT_TRUE(client.Write(Join({kConfirmation, Frame({0xAA}), Frame({0xBB})})));
  ASSERT_TRUE(device.WaitUntil([&] { return device.Sim().ReceivedFrames().size() == 2; }));
  const std::vector<std::string> violations = device.Sim().TimingViolations();
  ASSERT_EQ(violations.size(), 3u);
  EXPECT_NE(violations[0].find("answer window"), std::string::npos) << violations[0];
  EXPECT_NE(violations[1].find("after the confirmation"), std::string::npos) << violations[1];
  EXPECT_NE(violations[2].find("frames came"), std::string::npos) << violations[2];
}

TEST(SimulatedBootloader, ATimelyToolRaisesNoViolation) {
  SimulatedDevice device({.powerCycleRequests = 1});
  ASSERT_TRUE(device.Ready());
  PtyClient client;
  ASSERT_EQ(client.Open(device.SlavePath()), 0);
  ASSERT_TRUE(client.Write(kRequest));
  std::this_thread::sleep_for(60ms);
  ASSERT_TRUE(client.Write(kRequest));
  ASSERT_EQ(Hex(client.Read(5)), Hex(kDefaultAnswer));
  ASSERT_TRUE(client.Write(kConfirmation));
  std::this_thread::sleep_for(30ms);
  ASSERT_TRUE(client.Write(Frame({0xAA})));
  ASSERT_EQ(Hex(client.Read(1)), "11");
  std::this_thread::sleep_for(15ms);
  ASSERT_TRUE(client.Write(Frame({0xBB})));
  ASSERT_EQ(Hex(client.Read(1)), "11");
  EXPECT_TRUE(device.Sim().TimingViolations().empty());
}

}  // namespace
