// The interactive update through the window's logic on the in-memory face,
// against the simulated bootloader mapped as COM7 on a pseudo-terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "debuglog/debug_log.h"
#include "link/bootloader_info.h"
#include "link/update_file.h"
#include "tests/ui/memory/device_and_file.h"
#include "tests/ui/memory/open_window.h"

namespace {

using namespace memory_face;
using Strings = std::vector<std::string>;

constexpr int kSimPort = 7;
const std::string kTwoFrames = "0003AABBCC0002DDEE";

int Count(const sim::Bytes& bytes, const sim::Bytes& pattern) {
  int count = 0;
  for (std::size_t i = 0; i + pattern.size() <= bytes.size(); ++i) {
    if (std::equal(pattern.begin(), pattern.end(), bytes.begin() + i)) ++count;
  }
  return count;
}

class UpdateSequenceTest : public ::testing::Test, protected DeviceAndFile {
 protected:
  UpdateSequenceTest() : DeviceAndFile(kSimPort) {}
  bool Program(const std::string& baud, const std::string& file, int port = kSimPort) {
    return window.Program(port, baud, file);
  }
  MemoryWindow& Main() { return window.Main(); }
  MemoryWindow& Com() { return window.Com(); }

  C_Debug_Log log;
  OpenWindow window{log, {kSimPort, 65}};
  // The link's waits pump the face, as they do while the window runs.
  MemoryFace::Pumping pumping{window.face};
};

TEST_F(UpdateSequenceTest, FullUpdateEndsInSuccessWithTheBarAtHundred) {
  // Slow answers, so the transfer is seen from the waits it pumps.
  auto& sim = StartSim({.powerCycleRequests = 3, .responseScript = "d150:11,d150:11"});
  bool stateMessageSeen = false, blockedWhileStateMessage = true, inputRefused = true;
  int transferPumps = 0, transferPumpsEnabled = 0;
  window.face.onPump = [&] {
    if (window.StateMessage()) {
      stateMessageSeen = true;
      blockedWhileStateMessage = blockedWhileStateMessage && !Main().IsWindowEnabled();
    } else if (window.face.busyCursor) {
      ++transferPumps;
      if (Main().IsWindowEnabled()) ++transferPumpsEnabled;
    }
    // The close box, a second "Program" and a tab change do not get through.
    inputRefused = inputRefused && !Main().RequestClose() && !Com().Click(kProgram) && !Main().PickTab(kTabs, 1);
  };
  ASSERT_TRUE(Program("115200", UpdateFile(kTwoFrames)));

  EXPECT_EQ(window.face.BoxTexts(), Strings({"Programming successful"}));
  const ShownBox& shown = window.face.boxes.front();
  EXPECT_EQ(shown.icon, ui::MessageIcon::Exclamation);
  EXPECT_EQ(shown.owner, &Com());
  EXPECT_TRUE(shown.ownerWindowEnabled && !shown.busyCursor && !shown.messageWindowUp) << "the box comes after the work";
  EXPECT_EQ(Com().ProgressPos(kProgress), 100);
  EXPECT_EQ(sim.AcceptedImage(), sim::Bytes({0x00, 0x03, 0xAA, 0xBB, 0xCC, 0x00, 0x02, 0xDD, 0xEE}));
  EXPECT_TRUE(stateMessageSeen);
  EXPECT_TRUE(blockedWhileStateMessage) << "the state message disables the main window";
  EXPECT_GT(transferPumps, 0);
  EXPECT_EQ(transferPumpsEnabled, 0) << "no input reaches the window during the transfer";
  EXPECT_TRUE(inputRefused);
  EXPECT_TRUE(Main().IsWindowEnabled() && Main().OnScreen());
  EXPECT_FALSE(window.face.busyCursor);
  EXPECT_EQ(Count(sim.ReceivedBytes(), {0xFD, 0x07, 0x07, 0xFE}), 0);
  EXPECT_EQ(window.StateMessage(), nullptr);
}

TEST_F(UpdateSequenceTest, VersionAndDeviceLines) {
  const struct {
    int major, minor, deviceId;
    const char* version;
    const char* device;
  } cases[] = {
      {1, 5, 1, "Bootloader version 1.05", "Ardel found"},
      {0x1A, 0x0B, 99, "Bootloader version 1A.0B", "unknown device (Id=99) found"},
      {0, 0, 7, "Bootloader version 0.00", "Garrow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    StartSim({.major = std::uint8_t(c.major), .minor = std::uint8_t(c.minor), .deviceId = std::uint8_t(c.deviceId)});
    ASSERT_TRUE(Program("115200", UpdateFile(kTwoFrames)));
    EXPECT_EQ(Com().Text(kVersion), c.version);
    EXPECT_EQ(Com().Text(kDevice), c.device);
  }
}

TEST_F(UpdateSequenceTest, TransferResultsBecomeMessages) {
  const struct {
    const char* name;
    const char* script;
    std::string image;
    const char* message;
  } cases[] = {
      {"accepted", "11,11", kTwoFrames, "Programming successful"},
      {"resend then accepted", "22,11,11", kTwoFrames, "Programming successful"},
      {"not ready", "FE", kTwoFrames, "Error: BootLoader is hanging!"},
      {"not ready, not valid", "33,FE", kTwoFrames, "Error: BootLoader is hanging!"},
      {"too many errors", "22,22,22,22", kTwoFrames, "Error: No or wrong response from target device!"},
      {"too many errors, not valid", "33,22,22,22,22", kTwoFrames, "Error: No or wrong response from target device!"},
      {"accepted, not valid", "11,33", kTwoFrames, "Error: this is not a valid device!"},
      {"odd file length", "", "000", "Error: Format error in update file!"},
      {"frame too long", "", "0200AA", "Error: Format error in update file!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.face.boxes.clear();
    StartSim({.responseScript = c.script});
    ASSERT_TRUE(Program("115200", UpdateFile(c.image)));
    EXPECT_EQ(window.face.BoxTexts(), Strings({c.message}));
  }
}

TEST_F(UpdateSequenceTest, EveryOfferedRateOpens) {
  // The link accepts every rate the page offers: each one updates a device.
  const Strings rates = Com().ListTexts(kBaud);
  ASSERT_EQ(rates.size(), 13u);
  for (const std::string& rate : rates) {
    SCOPED_TRACE(rate);
    window.face.boxes.clear();
    StartSim({});
    ASSERT_TRUE(Program(rate, UpdateFile(kTwoFrames)));
    EXPECT_EQ(window.face.BoxTexts(), Strings({"Programming successful"}));
  }
}

// A port the link refuses or cannot open: the message goes first, then the
// box with the link's code.
TEST_F(UpdateSequenceTest, APortThatCannotBeOpenedIsReported) {
  const struct {
    const char* name;
    int port;
    const char* text;
  } cases[] = {
      {"a port number above 64", 65, "ERROR: Unable to open a connection (error -1)!"},
      {"a port with no device", kSimPort, "ERROR: Unable to open a connection (error -6)!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.face.boxes.clear();
    // COM7 names a device that is not there, as an adapter pulled out.
    device.reset();
    test_support::ScopedPortMap map;
    ASSERT_TRUE(map.Map(kSimPort, "/dev/veltrona-unplugged"));
    bool messageSeen = false;
    window.face.onPump = [&] { messageSeen = messageSeen || window.StateMessage(); };
    ASSERT_TRUE(Program("115200", UpdateFile(kTwoFrames), c.port));
    ASSERT_EQ(window.face.boxes.size(), 1u);
    const ShownBox& box = window.face.boxes.front();
    EXPECT_EQ(box.text, c.text);
    EXPECT_FALSE(box.messageWindowUp);
    EXPECT_TRUE(box.ownerWindowEnabled);
    EXPECT_FALSE(messageSeen) << "nothing waited";
  }
}

TEST_F(UpdateSequenceTest, NoValidUpdateFileIsReportedAndThePortGivenBack) {
  const struct {
    const char* name;
    long long size;  // of a file that reads as NULs
  } cases[] = {
      {"one byte", 1},
      {"above the size cap", kMaxUpdateFileBytes + 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.face.boxes.clear();
    auto& sim = StartSim({});
    const std::string file = UpdateFile("");
    ASSERT_EQ(truncate(file.c_str(), c.size), 0);
    ASSERT_TRUE(Program("115200", file));
    EXPECT_EQ(window.face.BoxTexts(), Strings({"Error: no valid update file!"}));
    EXPECT_FALSE(Com().Text(kVersion).empty()) << "the handshake's lines stay";
    EXPECT_FALSE(window.face.boxes.front().busyCursor);
    EXPECT_TRUE(window.face.boxes.front().ownerWindowEnabled);
    EXPECT_TRUE(Main().IsWindowEnabled());
    EXPECT_TRUE(sim.ReceivedFrames().empty());
    EXPECT_FALSE(window.ComPage().Link().IsOpen()) << "no other program is kept out of the port";
    EXPECT_TRUE(device->WaitUntil([&] { return sim.ToolCloses() >= 1; }));
  }
}

TEST_F(UpdateSequenceTest, CancelDuringTheWaitShowsNothingAndKeepsTheTexts) {
  auto& sim = StartSim({.silentHandshake = true});
  Com().SetText(kVersion, "Bootloader version 1.05");
  Com().SetText(kDevice, "Ardel found");
  bool clicked = false, closeRefused = false;
  window.face.onPump = [&] {
    MemoryWindow* message = window.StateMessage();
    // A few attempts first, so Cancel lands in the middle of the wait.
    if (!message || clicked || sim.HandshakeRequestsSeen() < 3) return;
    EXPECT_EQ(message->Caption(), "Start Update");
    EXPECT_FALSE(Main().IsWindowEnabled());
    closeRefused = !Main().RequestClose();
    clicked = message->Click(2);
  };
  ASSERT_TRUE(Program("115200", UpdateFile(kTwoFrames)));

  EXPECT_TRUE(clicked) << "a user's click could not reach Cancel";
  EXPECT_TRUE(closeRefused);
  EXPECT_TRUE(window.face.boxes.empty());
  EXPECT_EQ(window.StateMessage(), nullptr);
  EXPECT_TRUE(Main().IsWindowEnabled());
  EXPECT_EQ(Com().Text(kVersion), "Bootloader version 1.05");
  EXPECT_EQ(Com().Text(kDevice), "Ardel found");
  EXPECT_TRUE(sim.ReceivedFrames().empty());
  EXPECT_FALSE(window.ComPage().Link().IsOpen()) << "a cancelled wait gives the port back";
}

TEST_F(UpdateSequenceTest, APortThatVanishesDuringTheWaitIsWaitedFor) {
  // The device ignores the requests while it is switched off; its port goes
  // with it and comes back with the bootloader running, or the user
  // cancels while it is away (it would come back only after 20 s).
  const struct {
    const char* name;
    int returnAfterMs;
    bool cancel;
    Strings boxes;
  } cases[] = {
      {"back", 800, false, {"Programming successful"}},
      {"cancelled while away", 20000, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.face.boxes.clear();
    auto& sim = StartSim({.powerCycleRequests = 1000, .vanishAfterRequests = 3, .returnAfterMs = c.returnAfterMs});
    bool messageUpWhileAway = true, sawAway = false;
    int pumpsWhileAway = 0;
    window.face.onPump = [&] {
      if (!sim.Absent()) return;
      sawAway = true;
      ++pumpsWhileAway;
      MemoryWindow* message = window.StateMessage();
      messageUpWhileAway = messageUpWhileAway && message;
      if (c.cancel && message && pumpsWhileAway == 5) message->Click(2);
    };
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Program("115200", UpdateFile(kTwoFrames)));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(window.face.BoxTexts(), c.boxes);
    EXPECT_TRUE(sawAway);
    EXPECT_TRUE(messageUpWhileAway) << "the state message stays up while the port is away";
    EXPECT_EQ(window.StateMessage(), nullptr);
    EXPECT_TRUE(Main().IsWindowEnabled());
    EXPECT_FALSE(window.ComPage().Link().IsOpen());
    if (c.cancel) {
      EXPECT_LT(took, std::chrono::seconds(10)) << "Cancel was seen while the port was away";
      EXPECT_TRUE(sim.ReceivedFrames().empty());
    } else {
      EXPECT_EQ(sim.AcceptedImage(), sim::Bytes({0x00, 0x03, 0xAA, 0xBB, 0xCC, 0x00, 0x02, 0xDD, 0xEE}));
    }
  }
}

TEST_F(UpdateSequenceTest, IstrelIsWokenOnceBeforeTheHandshake) {
  auto& sim = StartSim({.powerCycleRequests = 2});
  // The type list is hidden from users; the logic reads what is selected.
  Com().SelectListItem(kDeviceType, 1);
  ASSERT_TRUE(Program("115200", UpdateFile(kTwoFrames)));
  EXPECT_EQ(window.face.BoxTexts(), Strings({"Programming successful"}));
  sim::Bytes received = sim.ReceivedBytes();
  ASSERT_GT(received.size(), 5u);
  EXPECT_EQ(sim::Bytes(received.begin(), received.begin() + 5), sim::Bytes({0xFD, 0x07, 0x07, 0xFE, 0xF0}));
  EXPECT_EQ(Count(received, {0xFD, 0x07, 0x07, 0xFE}), 1);
}

}  // namespace
