#include <string>

#include "link/bootloader_info.h"
#include "link_on_sim.h"

namespace {

sim::Bytes Repeat(std::uint8_t byte, std::size_t count) { return sim::Bytes(count, byte); }

TEST_F(LinkOnSim, HandshakeOutcomes) {
  const struct {
    const char* name;
    std::optional<sim::Bytes> answer;  // nullopt: FE 01 05 0B FF
    bool silent;
    int expected;
    const char* failure;
  } cases[] = {
      {"answer accepted", std::nullopt, false, 0, ""},
      {"no answer", std::nullopt, true, -4, "~COM_SynchroniseBootloader() nothing received"},
      {"four bytes", sim::Bytes{0xFE, 1, 5, 0xFF}, false, -7,
       "~COM_SynchroniseBootloader() wrong number of byte received (4)"},
      {"a stray byte before the answer", sim::Bytes{0x00, 0xFE, 1, 5, 11, 0xFF}, false, -7,
       "~COM_SynchroniseBootloader() wrong number of byte received (6)"},
      {"last byte not FF", sim::Bytes{0xFE, 1, 5, 11, 0x00}, false, -8,
       "~COM_SynchroniseBootloader() data- or format-error"},
      {"first byte not FE", sim::Bytes{0xFD, 1, 5, 11, 0xFF}, false, -8,
       "~COM_SynchroniseBootloader() data- or format-error"},
      {"33 bytes", Repeat(0x55, 33), false, -5, "~COM_SynchroniseBootloader() to much bytes received (33)"},
      {"32 bytes fit the buffer", Repeat(0x55, 32), false, -7,
       "~COM_SynchroniseBootloader() wrong number of byte received (32)"},
      {"any middle bytes", sim::Bytes{0xFE, 0xFE, 0xFF, 0x00, 0xFF}, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimOptions options{.major = 1, .minor = 5, .deviceId = 11};
    options.rawAnswer = c.answer;
    options.silentHandshake = c.silent;
    TearDown();
    SetUp();
    auto& device = StartSim(options);
    ASSERT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 0), 0);
    Link().m_info = {9, 9, 9};

    EXPECT_EQ(Link().COM_SynchroniseBootloader(), c.expected);
    if (c.expected != 0) {
      EXPECT_EQ(Link().LastFailure(), c.failure);
    }
    EXPECT_TRUE(Link().IsOpen()) << "the handshake never closes the port";

    if (c.expected == 0) {
      const sim::Bytes& expectedAnswer = c.answer ? *c.answer : sim::Bytes{0xFE, 1, 5, 11, 0xFF};
      EXPECT_EQ(Link().m_info.byVersionMajor, expectedAnswer[1]);
      EXPECT_EQ(Link().m_info.byVersionMinor, expectedAnswer[2]);
      EXPECT_EQ(Link().m_info.byDeviceId, expectedAnswer[3]);
      EXPECT_TRUE(device.WaitUntil([&] { return device.Confirmed(); }, std::chrono::seconds(5)));
      EXPECT_EQ(device.ReceivedBytes(), (sim::Bytes{0xF0, 0xF1}));
    } else {
      EXPECT_EQ(Link().m_info.byVersionMajor, 9) << "a failed attempt keeps the old identity";
      EXPECT_EQ(device.ReceivedBytes(), sim::Bytes{0xF0}) << "no confirmation after a failure";
    }
  }
}

TEST_F(LinkOnSim, TooManyBytesEmptyTheQueueAndTheNextAttemptStartsClean) {
  sim::SimOptions options;
  options.rawAnswer = Repeat(0x55, 40);
  auto& device = StartSim(options);
  ASSERT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 0), 0);
  EXPECT_EQ(Link().COM_SynchroniseBootloader(), -5);
  // Purged: the next attempt sees only its own answer, not the 40 old bytes.
  EXPECT_EQ(Link().COM_SynchroniseBootloader(), -5);
  EXPECT_EQ(Link().LastFailure(), "~COM_SynchroniseBootloader() to much bytes received (40)");
  (void)device;
}

TEST_F(LinkOnSim, IgnoredRequestsUntilThePowerCycleThenSuccess) {
  auto& device = StartSim({.powerCycleRequests = 3, .major = 0x1A, .minor = 0x0B, .deviceId = 6});
  ASSERT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 0), 0);
  int attempts = 0, result = -1;
  while (result != 0 && attempts < 10) {
    result = Link().COM_SynchroniseBootloader();
    ++attempts;
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(attempts, 4);
  EXPECT_EQ(device.HandshakeRequestsSeen(), 4);
  EXPECT_EQ(Link().m_info.byVersionMajor, 0x1A);
  EXPECT_EQ(Link().m_info.byDeviceId, 6);
}

TEST(Handshake, TheAnswerWindowFitsTheAnswerOnTheLine) {
  // Request and five-byte answer, ten bits a byte, plus 25 ms; 50 ms at least.
  const struct {
    int baud;
    int windowMs;
  } cases[] = {{921600, 50}, {115200, 50}, {2400, 50}, {1200, 75}, {600, 125}, {300, 225}, {110, 571}};
  for (const auto& c : cases) EXPECT_EQ(HandshakeAnswerWaitMs(c.baud), c.windowMs) << c.baud;
}

TEST_F(LinkOnSim, AnAnswerCountsOnlyWithinTheAnswerWindow) {
  const struct {
    int answerDelayMs;
    int expected;
  } cases[] = {{25, 0}, {120, -4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answerDelayMs);
    TearDown();
    SetUp();
    StartSim({.answerDelayMs = c.answerDelayMs});
    ASSERT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 0), 0);
    EXPECT_EQ(Link().COM_SynchroniseBootloader(), c.expected) << Link().LastFailure();
  }
}

TEST_F(LinkOnSim, SlowRatesConnectAtTheFirstAttempt) {
  for (int baud : {600, 110}) {
    SCOPED_TRACE(baud);
    TearDown();
    SetUp();
    auto& device = StartSim({.paceBaud = baud});
    ASSERT_EQ(Link().COM_Open(kSimPort, baud, 0, 8, 0), 0);
    EXPECT_EQ(Link().COM_SynchroniseBootloader(), 0) << Link().LastFailure();
    EXPECT_TRUE(device.WaitUntil([&] { return device.Confirmed(); }, std::chrono::seconds(5)));
  }
}

TEST(Handshake, NeedsAnOpenPort) {
  C_Debug_Log log;
  CCommunication_COM link(log);
  EXPECT_EQ(link.COM_SynchroniseBootloader(), -1);
  EXPECT_EQ(link.LastFailure(), "~COM_SynchroniseBootloader() no connection");
}

TEST(Handshake, DeviceNames) {
  const struct {
    int id;
    const char* text;
  } cases[] = {
      {1, "Ardel found"},   {2, "Brisko found"}, {3, "Calvent found"},   {4, "Dorrit found"},
      {5, "Emberly found"}, {6, "Fennick"},      {7, "Garrow"},          {10, "Halvern found"},
      {11, "Istrel found"}, {0, "unknown device (Id=0) found"},          {8, "unknown device (Id=8) found"},
      {9, "unknown device (Id=9) found"},        {255, "unknown device (Id=255) found"},
  };
  for (const auto& c : cases) {
    std::string text = "old";
    FormatDeviceName(c.id, text);
    EXPECT_EQ(text, c.text) << c.id;
  }
}

}  // namespace
