#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "link_on_sim.h"

namespace {

using test_support::BytesOfHex;

// Remembers every position a transfer reports, repeats included, and with a
// device how many frames it had received at that moment.
class RecordedProgress : public ProgressSink {
 public:
  RecordedProgress() = default;
  explicit RecordedProgress(const sim::BootloaderSim& device) : device_(&device) {}
  void SetRange(int lower, int upper) override { range = {lower, upper}; }
  void SetPos(int position) override {
    positions.push_back(position);
    if (device_) framesReceived.push_back(static_cast<int>(device_->ReceivedFrames().size()));
  }
  std::pair<int, int> range{-1, -1};
  std::vector<int> positions;
  std::vector<int> framesReceived;

 private:
  const sim::BootloaderSim* device_ = nullptr;
};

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
      EXPECT_EQ(device.AcceptedImage(), BytesOfHex(c.image)) << "frames go out byte for byte, length bytes included";
    }
  }
}

TEST_F(LinkOnSim, ResendsTheSameFrameAndReportsProgress) {
  auto& device = StartSim({.responseScript = "22,11,11"});
  Connect();
  RecordedProgress progress;
  ASSERT_EQ(Link().COM_UpdateAVR(UpdateFile(kTwoFrames), &progress), 0);
  EXPECT_EQ(progress.range, std::make_pair(0, 100));
  // Start, the refused send, frame 0 taken, frame 1 taken, the end.
  EXPECT_EQ(progress.positions, (std::vector<int>{0, 0, 55, 100, 100}));
  auto frames = device.ReceivedFrames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], BytesOfHex("0003AABBCC"));
  EXPECT_EQ(frames[1], BytesOfHex("0003AABBCC"));
  EXPECT_EQ(frames[2], BytesOfHex("0002DDEE"));
}

TEST_F(LinkOnSim, TheBarMovesWithEachFrameTheDeviceTook) {
  // Four frames of 3 bytes: 25 % each. Every position is set once the
  // frame it counts was answered and before the next one went out.
  auto& device = StartSim({.responseScript = "11,22,11,11,11"});
  Connect();
  RecordedProgress progress(device);
  ASSERT_EQ(Link().COM_UpdateAVR(UpdateFile("0001AA0001BB0001CC0001DD"), &progress), 0);
  EXPECT_EQ(progress.positions, (std::vector<int>{0, 25, 25, 50, 75, 100, 100}));
  EXPECT_EQ(progress.framesReceived, (std::vector<int>{0, 1, 2, 3, 4, 5, 5}));
}

TEST_F(LinkOnSim, RepliesToEveryCopyOfAFrameAreTakenBeforeTheNextFrame) {
  // A reply carries no frame number. Once a frame went out twice, the reply
  // to its other copy must not be taken for the next frame's.
  const struct {
    const char* name;
    const char* script;  // one step per frame received, resends included
    int resent;
    std::chrono::milliseconds atMost;
  } cases[] = {
      // Copy 1 answered after the deadline, just after copy 2 went out and
      // was answered at once; frame 1's first copy is refused, a little
      // after the late reply to frame 0 came.
      {"a late reply and a prompt one", "d2600:11,11,d300:22,11", 2, std::chrono::milliseconds(9000)},
      // The device missed copy 1 and answered its resend at once: the
      // transfer waits out the time the other reply could take, no longer.
      {"a missed copy", "-,11,11", 1, std::chrono::milliseconds(7000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    auto& device = StartSim({.responseScript = c.script});
    Connect();
    const auto start = platform::Clock::now();
    EXPECT_EQ(Link().COM_UpdateAVR(UpdateFile(kTwoFrames), nullptr), 0) << Link().LastFailure();
    const auto took = platform::Clock::now() - start;
    EXPECT_EQ(Link().ResentFrames(), c.resent);
    EXPECT_LT(took, c.atMost);
    device.WaitUntil([&] { return !device.ToolConnected(); }, std::chrono::seconds(5));
    EXPECT_EQ(test_support::WithoutRepeats(device.AcceptedFrames()), test_support::FramesOf(BytesOfHex(kTwoFrames)))
        << "the device took every frame";
  }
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

// From now on read() on `fd` fails with `error` in the calling thread, as a
// driver's failing read does. False where the system cannot do that.
bool FailReadsOn(int fd, int error) {
#if defined(__x86_64__)
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_read, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(fd), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
  (void)fd;
  (void)error;
  return false;
#endif
}

// The descriptors of this process open on `path`.
std::vector<int> DescriptorsOn(const std::string& path) {
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == path) found.push_back(std::stoi(entry.path().filename()));
  }
  return found;
}

TEST_F(LinkOnSim, AFailedReadEndsTheTransferAndClosesThePort) {
  auto& device = StartSim();
  const std::vector<int> before = DescriptorsOn(device.SlavePath());
  Connect();
  std::vector<int> ours = DescriptorsOn(device.SlavePath());
  for (int fd : before) ours.erase(std::remove(ours.begin(), ours.end(), fd), ours.end());
  ASSERT_EQ(ours.size(), 1u) << "the link's own descriptor on the port";
  const std::string update = UpdateFile("0001AA");

  // In a thread of its own: the failing reads stay with that thread.
  int result = 0;
  bool failing = false;
  std::thread transfer([&] {
    failing = FailReadsOn(ours.front(), EIO);
    if (failing) result = Link().COM_UpdateAVR(update, nullptr);
  });
  transfer.join();
  if (!failing) GTEST_SKIP() << "this system cannot make a read fail on purpose";
  EXPECT_EQ(result, -9) << Link().LastFailure();
  EXPECT_EQ(Link().LastFailure(), "~COM_UpdateAVR() error 5 in ReadFile()");
  EXPECT_FALSE(Link().IsOpen());
  EXPECT_TRUE(device.WaitUntil([&] { return device.ToolCloses() >= 1; }, std::chrono::seconds(5)))
      << "the port is given back";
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
  EXPECT_EQ(device.AcceptedImage(), BytesOfHex("0002ABCD"));
}

TEST_F(LinkOnSim, ADeviceThatVanishesEndsTheTransfer) {
  // Unplugged while the tool waits for the first response.
  StartSim({.vanishAfterFrames = 1});
  Connect();
  int result = Link().COM_UpdateAVR(UpdateFile("0001AA"), nullptr);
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
