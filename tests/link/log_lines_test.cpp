// What the link writes to the diagnostic log during a real update against the
// simulated bootloader, line by line and block by block.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "debuglog/debug_log_probe.h"
#include "link_on_sim.h"

namespace {

// The lines of a log file without their time stamps ("07:05:09,045 | ").
std::vector<std::string> WithoutTimes(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.size() > 15 && line[2] == ':' && line[8] == ',') line = line.substr(15);
    lines.push_back(line);
  }
  return lines;
}

TEST_F(LinkOnSim, LogsEveryStepAndEveryByteOfAnUpdate) {
  StartSim({.major = 1, .minor = 5, .deviceId = 11, .responseScript = "22,11,11"});
  ASSERT_EQ(log_.SetDirectory(Folder()), 0);
  log_.SetMaxLevel(5);
  log_.SetDataFormat(1);
  log_.EnableOutputs(true, true, false, false);

  EXPECT_EQ(Link().COM_Open(kSimPort, 250000, 0, 8, 0), -2);
  Connect();
  const std::string update = UpdateFile("0003AABBCC0002DDEE");
  ASSERT_EQ(Link().COM_UpdateAVR(update, nullptr), 0);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(log_));

  const std::vector<std::string> expectedText = {
      "",
      "L:4 | S:030 | COM_Open(COM7, 250000)",
      "L:2 | S:030 | ~COM_Open() parameter error",
      "L:4 | S:030 | COM_Open(COM7, 115200)",
      "L:4 | S:030 | COM_SynchroniseBootloader()",
      "L:2 | S:020 | ~COM_SynchroniseBootloader()",
      "L:4 | S:030 | COM_UpdateAVR(" + update + ")",
      "L:4 | S:030 | COM_UpdateAVR() - send frame 0 (0, 0x0003)",
      "L:4 | S:030 | COM_UpdateAVR() - CRC error",
      "L:4 | S:030 | COM_UpdateAVR() - send frame 0 (0, 0x0003)",
      "L:4 | S:030 | COM_UpdateAVR() - send frame 1 (5, 0x0002)",
      "L:4 | S:030 | ~COM_UpdateAVR() - done",
  };
  EXPECT_EQ(WithoutTimes(test_support::ReadTextFile(Folder() + "/debug_log.txt")), expectedText);

  const std::vector<std::string> expectedData = {
      "",
      "",
      "L:4 | S:031 | Length:1", "F0 ",
      "L:3 | S:032 | Length:5", "FE 01 05 0B FF ",
      "L:4 | S:031 | Length:1", "F1 ",
      "L:4 | S:031 | Length:5", "00 03 AA BB CC ",
      "L:3 | S:032 | Length:1", "22 ",
      "L:4 | S:031 | Length:5", "00 03 AA BB CC ",
      "L:3 | S:032 | Length:1", "11 ",
      "L:4 | S:031 | Length:4", "00 02 DD EE ",
      "L:3 | S:032 | Length:1", "11 ",
  };
  EXPECT_EQ(WithoutTimes(test_support::ReadTextFile(Folder() + "/debug_log.bin")), expectedData);
}

TEST_F(LinkOnSim, LogsTheStaleBytesItDiscardsWithTheirCount) {
  // Frame 0 is answered three times: the first byte accepts it, the other
  // two are thrown away before frame 1 goes out.
  StartSim({.responseScript = "11 11 11,11"});
  ASSERT_EQ(log_.SetDirectory(Folder()), 0);
  log_.SetMaxLevel(3);
  log_.EnableOutputs(true, false, false, false);
  Connect();
  ASSERT_EQ(Link().COM_UpdateAVR(UpdateFile("0003AABBCC0002DDEE"), nullptr), 0);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(log_));

  const std::vector<std::string> lines = WithoutTimes(test_support::ReadTextFile(Folder() + "/debug_log.txt"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "L:3 | S:030 | COM_UpdateAVR() - 2 stale byte(s) discarded before sending"),
            1)
      << ::testing::PrintToString(lines);
}

TEST_F(LinkOnSim, LogsHandshakeFailuresAtLevelTwo) {
  StartSim({.silentHandshake = true});
  ASSERT_EQ(log_.SetDirectory(Folder()), 0);
  log_.SetMaxLevel(2);  // failures only
  log_.EnableOutputs(true, false, false, false);

  ASSERT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 0), 0);
  EXPECT_EQ(Link().COM_SynchroniseBootloader(), -4);
  Link().COM_Close();
  EXPECT_EQ(Link().COM_SendBuffer(reinterpret_cast<const unsigned char*>("x"), 1), -1);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(log_));

  const std::vector<std::string> expected = {
      "",
      "L:2 | S:030 | ~COM_SynchroniseBootloader() nothing received",
      "L:2 | S:030 | ~COM_SendBuffer() no connection",
  };
  EXPECT_EQ(WithoutTimes(test_support::ReadTextFile(Folder() + "/debug_log.txt")), expected);
}

}  // namespace
