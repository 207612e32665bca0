#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "link_on_sim.h"

namespace {

// Remembers every position a transfer reports.
class RecordedProgress : public ProgressSink {
 public:
  void SetRange(int lower, int upper) override { range = {lower, upper}; }
  void SetPos(int position) override {
    if (positions.empty() || positions.back() != position) positions.push_back(position);
  }
  std::pair<int, int> range{-1, -1};
  std::vector<int> positions;
};

sim::Bytes Frame(const std::string& hex) {
  sim::Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

const std::string kTwoFrames = "0003AABBCC0002DDEE";

TEST_F(LinkOnSim, TransferOutcomesFollowTheResponses) {
  const struct {
    const char* script;
    std::string image;
    int expected;
    bool notValidDevice;
    std::size_t framesSent;
    int resent;
  } cases[] = {
      {"11,11", kTwoFrames, 0, false, 2, 0},
      {"22,11", kTwoFrames, 0, false, 3, 1},                        // a checksum complaint resends frame 0
      {"22,22,22,22", kTwoFrames, -10, false, 4, 3},                // the fourth failure in a row ends it
      {"22,22,22,11,55,22,22,11", kTwoFrames, 0, false, 8, 6},      // the count starts again for each frame
      {"11,33", kTwoFrames, 0, true, 2, 0},                         // accepted, but not a valid device
      {"FE", kTwoFrames, -99, false, 1, 0},                         // not ready: no resend
      {"55,11,11", kTwoFrames, 0, false, 3, 1},                     // 0x55 is just an unexpected byte
      {"FF FF 11,11", kTwoFrames, 0, false, 2, 0},                  // 0xFF is read past
      {"11 11,-,-,-,-", kTwoFrames, -10, false, 5, 3},              // a second byte never answers the next frame
      {"d100:11,11", "0000", 0, false, 1, 0},                       // an empty payload; a late answer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TearDown();
    SetUp();
    auto& device = StartSim({.responseScript = c.script});
    Connect();
    Link().m_bNotValidDevice = !c.notValidDevice;

    EXPECT_EQ(Link().COM_UpdateAVR(UpdateFile(c.image), nullptr), c.expected) << Link().LastFailure();
    EXPECT_EQ(Link().m_bNotValidDevice, c.notValidDevice);
    EXPECT_EQ(Link().ResentFrames(), c.resent);
    EXPECT_FALSE(Link().IsOpen()) << "once sending has begun, every way out closes the port";
    device.WaitUntil([&] { return device.ReceivedFrames().size() >= c.framesSent; }, std::chrono::seconds(5));
    EXPECT_EQ(device.ReceivedFrames().size(), c.framesSent);
    if (c.expected == 0) {
      device.WaitUntil([&] { return !device.ToolConnected(); }, std::chrono::seconds(5));
      EXPECT_EQ(device.AcceptedImage(), Frame(c.image)) << "frames go out byte for byte, length bytes included";
    }
  }
}

TEST_F(LinkOnSim, ResendsTheSameFrameAndReportsProgress) {
  auto& device = StartSim({.responseScript = "22,11,11"});
  Connect();
  RecordedProgress progress;
  ASSERT_EQ(Link().COM_UpdateAVR(UpdateFile(kTwoFrames), &progress), 0);
  EXPECT_EQ(progress.range, std::make_pair(0, 100));
  EXPECT_EQ(progress.positions, (std::vector<int>{0, 55, 100}));
  auto frames = device.ReceivedFrames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], Frame("0003AABBCC"));
  EXPECT_EQ(frames[1], Frame("0003AABBCC"));
  EXPECT_EQ(frames[2], Frame("0002DDEE"));
}

TEST_F(LinkOnSim, SilenceCountsAsAFailureAfterTheDeadline) {
  auto& device = StartSim({.responseScript = "-,11"});
  Connect();
  auto start = platform::Clock::now();
  EXPECT_EQ(Link().COM_UpdateAVR(UpdateFile("0001AA"), nullptr), 0);
  const auto took = platform::Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(2500));
  EXPECT_LT(took, std::chrono::milliseconds(4000)) << "one deadline of 2.5 s, not more";
  EXPECT_EQ(device.ReceivedFrames().size(), 2u);
}

TEST_F(LinkOnSim, KeepsThePausesTheBootloaderNeeds) {
  // Ignored requests (the answer window), the confirmation, frames and a
  // resend: the simulator measures every pause.
  auto& device = StartSim({.powerCycleRequests = 2, .responseScript = "11,22,11"});
  Connect();
  ASSERT_EQ(Link().COM_UpdateAVR(UpdateFile("0001AA0001BB0001CC"), nullptr), 0);
  EXPECT_EQ(device.ReceivedFrames().size(), 4u);
  EXPECT_EQ(device.TimingViolations(), std::vector<std::string>{});
}

TEST_F(LinkOnSim, AFailedWriteEndsTheTransferAndClosesThePort) {
  // The device is unplugged right after the handshake: the first frame
  // cannot be written.
  StartSim();
  Connect();
  sim_.reset();
  EXPECT_EQ(Link().COM_UpdateAVR(UpdateFile("0001AA"), nullptr), -7) << Link().LastFailure();
  EXPECT_EQ(Link().LastFailure(), "~COM_UpdateAVR() error 5 in WriteFile()");
  EXPECT_FALSE(Link().IsOpen());
}

TEST_F(LinkOnSim, RefusesBadFilesBeforeSendingAnything) {
  const struct {
    const char* name;
    std::string text;
    int expected;
    bool portOpenAfter;
    const char* failure;
  } cases[] = {
      {"odd length", "0001AAB", -3, true, "~COM_UpdateAVR() - wrong filesize (7)"},
      {"payload past the end", "0003AABB", -6, false, "~COM_UpdateAVR() - format error (length 3)"},
      {"length above 276", "0115" + std::string(277 * 2, 'A'), -6, false, "~COM_UpdateAVR() - format error (length 277)"},
      {"bad frame after good ones", "0001AA0001BB0009CC", -6, false, "~COM_UpdateAVR() - format error (length 9)"},
      {"one byte after the last frame", "0001AA00", -6, false, "~COM_UpdateAVR() - format error (length -1)"},
      {"empty file", "", -6, false, "~COM_UpdateAVR() - format error (length -1)"},
      {"no hexadecimal digit", "0001AG", -6, false,
       "~COM_UpdateAVR() - format error (no hexadecimal digit at file offset 5)"},
      {"a NUL byte", std::string("0001A\0", 6), -6, false,
       "~COM_UpdateAVR() - format error (no hexadecimal digit at file offset 5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    auto& device = StartSim();
    Connect();
    EXPECT_EQ(Link().COM_UpdateAVR(UpdateFile(c.text), nullptr), c.expected);
    EXPECT_EQ(Link().LastFailure(), c.failure);
    EXPECT_EQ(Link().IsOpen(), c.portOpenAfter);
    EXPECT_TRUE(device.ReceivedFrames().empty()) << "half an update would leave the device without firmware";
  }

  TearDown();
  SetUp();
  StartSim();
  Connect();
  EXPECT_EQ(Link().COM_UpdateAVR(Folder() + "/missing.enc", nullptr), -2);
  EXPECT_EQ(Link().LastFailure(), "~COM_UpdateAVR() - file in use");
  EXPECT_TRUE(Link().IsOpen());
  EXPECT_EQ(Link().COM_UpdateAVR(Folder(), nullptr), -2) << "a folder is no update file";
}

TEST_F(LinkOnSim, AFifoGivenAsUpdateFileNeverBlocksTheTransfer) {
  // Opening a named pipe for reading waits for a writer that may never come;
  // the tool must not hang there with the device waiting for its frames.
  StartSim();
  Connect();
  const std::string fifo = Folder() + "/update-pipe.enc";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto transfer = std::async(std::launch::async, [&] { return Link().COM_UpdateAVR(fifo, nullptr); });
  if (transfer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Free the stuck open so the test can end, then fail.
    int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
    transfer.wait();
    FAIL() << "COM_UpdateAVR blocked opening a pipe without a writer";
  }
  EXPECT_EQ(transfer.get(), -6) << "an empty update: nothing to send";
  EXPECT_TRUE(sim_->ReceivedFrames().empty());
}

TEST_F(LinkOnSim, UpperAndLowerCaseDigitsGiveTheSameImage) {
  auto& device = StartSim();
  Connect();
  ASSERT_EQ(Link().COM_UpdateAVR(UpdateFile("0002aBcD"), nullptr), 0);
  device.WaitUntil([&] { return !device.ToolConnected(); }, std::chrono::seconds(5));
  EXPECT_EQ(device.AcceptedImage(), Frame("0002ABCD"));
}

TEST_F(LinkOnSim, ADeviceThatVanishesEndsTheTransfer) {
  auto& device = StartSim({.responseScript = "-"});
  Connect();
  // Unplugged while the tool waits for the first response.
  std::thread unplug([&] {
    device.WaitUntil([&] { return !device.ReceivedFrames().empty(); }, std::chrono::seconds(5));
    sim_.reset();
  });
  int result = Link().COM_UpdateAVR(UpdateFile("0001AA"), nullptr);
  unplug.join();
  EXPECT_EQ(result, -8) << Link().LastFailure();
  EXPECT_FALSE(Link().IsOpen());
}

TEST(Transfer, NeedsAnOpenPortAndStillResetsProgressAndFlag) {
  C_Debug_Log log;
  CCommunication_COM link(log);
  link.m_bNotValidDevice = true;
  RecordedProgress progress;
  EXPECT_EQ(link.COM_UpdateAVR("/nonexistent.enc", &progress), -1);
  EXPECT_FALSE(link.m_bNotValidDevice);
  EXPECT_EQ(progress.range, std::make_pair(0, 100));
  EXPECT_EQ(progress.positions, std::vector<int>{0});
}

}  // namespace
