// The bench as it is: a device powered over its USB cable takes its port
// along when it is switched off, a device answers slower than the answer
// window, a line carries nothing but noise, a file is far too large. The
// built veltrona (or veltrona.exe under Wine) against the simulator.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "end_to_end_support.h"
#include "run_veltrona.h"
#include "tests/support/simulated_device.h"
#include "tests/support/update_file.h"

namespace {

using end_to_end::kGoodUpdate;
using end_to_end::Lines;
using end_to_end::ShellStatus;
using end_to_end::WriteFile;

constexpr int kPort = test_support::SimulatedDevice::kDefaultPort;

// How veltrona names the simulator's port in its messages.
std::string PortName(const test_support::SimulatedDevice& device) {
  const std::string path = RunsWindowsBuild() ? "\\\\.\\COM7" : device.PortMap().LinkPath(kPort);
  return "COM" + std::to_string(kPort) + " (" + path + ")";
}

std::vector<std::string> Arguments(const std::string& file, int seconds) {
  return {"/C:" + std::to_string(kPort), "/B:115200", "/F:" + file, "/T:" + std::to_string(seconds)};
}

// The frames the device took, each once, against those of kGoodUpdate.
void ExpectEveryFrameTaken(test_support::SimulatedDevice& device) {
  EXPECT_EQ(test_support::WithoutRepeats(device.Sim().AcceptedFrames()),
            test_support::FramesOf(test_support::BytesOfHex(kGoodUpdate)))
      << "the device took every frame of the update";
}

TEST(DeviceFaults, APortThatVanishesWhileWaitingIsWaitedForUntilTheDeadline) {
  // The device ignores the requests while it is being switched off, then
  // its port vanishes; it comes back (or not) with the bootloader running.
  const struct {
    const char* name;
    std::optional<int> returnAfterMs;
    int exitCode;
  } rows[] = {
      {"back 1 s later", 1000, 0},
      {"back 4 s later", 4000, 0},
      {"never back", std::nullopt, -1},
  };
  constexpr int kWaitSeconds = 8;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::SimulatedDevice device(
        {.powerCycleRequests = 1000, .vanishAfterRequests = 3, .returnAfterMs = row.returnAfterMs});
    ASSERT_TRUE(device.Ready());
    const std::string file = WriteFile(device.PortMap().Folder(), kGoodUpdate);
    VeltronaRun run = RunVeltrona(Arguments(file, kWaitSeconds));
    EXPECT_EQ(run.status, ShellStatus(row.exitCode)) << run.standardError;

    const std::vector<std::string> lines = Lines(run.standardError);
    ASSERT_GE(lines.size(), 1u) << run.standardError;
    const std::string vanished = "veltrona: " + PortName(device) + " vanished; waiting up to ";
    EXPECT_EQ(lines[0].rfind(vanished, 0), 0u) << lines[0];
    const int secondsLeft = std::atoi(lines[0].c_str() + std::min(vanished.size(), lines[0].size()));
    EXPECT_TRUE(secondsLeft >= 1 && secondsLeft <= kWaitSeconds) << lines[0];
    EXPECT_EQ(lines[0], vanished + std::to_string(secondsLeft) + " s for it to come back");
    if (row.exitCode == 0) {
      EXPECT_EQ(lines.size(), 1u) << run.standardError;
      EXPECT_EQ(device.Sim().Returns(), 1);
      ExpectEveryFrameTaken(device);
      EXPECT_EQ(device.Sim().TimingViolations(), std::vector<std::string>{});
    } else {
      ASSERT_EQ(lines.size(), 2u) << run.standardError;
      EXPECT_EQ(lines[1].rfind("veltrona: " + PortName(device) + " is gone: it vanished while waiting for the "
                               "bootloader (", 0), 0u) << lines[1];
      EXPECT_NE(lines[1].find(") and was not back by the end of the waiting time"), std::string::npos) << lines[1];
      EXPECT_GE(run.took, std::chrono::seconds(kWaitSeconds)) << "looked for until the deadline";
    }
  }
}

TEST(DeviceFaults, AnAbsentPortIsLookedForWithoutBurningTheProcessor) {
  // Nothing to find for the whole waiting time: looking every 150 ms and
  // pausing between looks costs about what waiting for a silent device
  // does (for veltrona.exe both include Wine's start, a few tenths of a
  // second); a look without a pause would cost a core.
  VeltronaRun runs[2];
  const sim::SimOptions devices[2] = {{.silentHandshake = true}, {.powerCycleRequests = 1000, .vanishAfterRequests = 1}};
  for (int i = 0; i < 2; ++i) {
    test_support::SimulatedDevice device(devices[i]);
    ASSERT_TRUE(device.Ready());
    runs[i] = RunVeltrona(Arguments(WriteFile(device.PortMap().Folder(), kGoodUpdate), 4));
  }
  const VeltronaRun& silent = runs[0];
  const VeltronaRun& absent = runs[1];
  EXPECT_EQ(silent.status, ShellStatus(-2)) << silent.standardError;
  EXPECT_EQ(absent.status, ShellStatus(-1)) << absent.standardError;
  EXPECT_LT(absent.processorSeconds, silent.processorSeconds + 0.05 * std::chrono::duration<double>(absent.took).count())
      << absent.processorSeconds << " s of processor time while the port was away, " << silent.processorSeconds
      << " s while the device was silent";
}

// A device slower than the answer window answers a frame's first copy after
// the transfer sent the second. Each row's device refuses frame 1's first
// copy: a transfer that took a late reply to frame 0 for frame 1's would
// report a success the device never gave.
TEST(DeviceFaults, EveryReplyLaterThanTheDeadline) {
  const struct {
    const char* name;
    int lateMs;
    const char* script;  // one step per frame received, resends included
  } rows[] = {
      // Frame 0 goes out twice, frame 1's first copy is the third frame.
      {"2.8 s late", 2800, "11,11,22"},
      // Frame 0 goes out three times.
      {"5.5 s late", 5500, "11,11,11,22"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::SimulatedDevice device({.responseScript = row.script, .lateReplyMs = row.lateMs});
    ASSERT_TRUE(device.Ready());
    const std::string file = WriteFile(device.PortMap().Folder(), kGoodUpdate);
    VeltronaRun run = RunVeltrona(Arguments(file, 10));
    ASSERT_TRUE(run.status == 0 || run.status == ShellStatus(-8)) << run.status << ": " << run.standardError;
    if (run.status == 0) ExpectEveryFrameTaken(device);
  }
}

TEST(DeviceFaults, AMissedCopyAnsweredAtOnceAfterItsResend) {
  test_support::SimulatedDevice device({.responseScript = "-,11"});
  ASSERT_TRUE(device.Ready());
  const std::string file = WriteFile(device.PortMap().Folder(), kGoodUpdate);
  VeltronaRun run = RunVeltrona(Arguments(file, 10));
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
  ExpectEveryFrameTaken(device);
}

TEST(DeviceFaults, AStormOfFFEndsAsBeforeWithoutACoreBurnt) {
  // No reply comes through the storm: four silent sends, -8 after 10 s.
  test_support::SimulatedDevice device({.responseScript = "-,-,-,-", .stormByte = 0xFF});
  ASSERT_TRUE(device.Ready());
  const std::string file = WriteFile(device.PortMap().Folder(), kGoodUpdate);
  VeltronaRun run = RunVeltrona(Arguments(file, 10));
  EXPECT_EQ(run.status, ShellStatus(-8)) << run.standardError;
  EXPECT_NE(run.standardError.find("too many errors"), std::string::npos) << run.standardError;
  EXPECT_GT(device.Sim().SentBytes().size(), 100'000u) << "the storm was on";
  const double wallSeconds = std::chrono::duration<double>(run.took).count();
  // One read per byte took 87 % of a core here; a read per pause, under 2 %
  // (about 4 % for veltrona.exe under Wine, its start included).
  EXPECT_LT(run.processorSeconds, 0.10 * wallSeconds)
      << run.processorSeconds << " s of processor time in " << wallSeconds << " s";
}

TEST(DeviceFaults, ASendFailureNamesThePortAndTheSystemError) {
  // The device is pulled right after the handshake: the first frame cannot
  // be written.
  test_support::SimulatedDevice device({.vanishAfterFrames = 0});
  ASSERT_TRUE(device.Ready());
  const std::string file = WriteFile(device.PortMap().Folder(), kGoodUpdate);
  VeltronaRun run = RunVeltrona(Arguments(file, 10));
  EXPECT_EQ(run.status, ShellStatus(-7)) << run.standardError;
  const std::string systemError = RunsWindowsBuild() ? "Not ready (error 21)" : "Input/output error";
  const int number = RunsWindowsBuild() ? 21 : 5;
  EXPECT_EQ(run.standardError, "veltrona: sending to " + PortName(device) + " failed: " + systemError +
                                   " [~COM_UpdateAVR() error " + std::to_string(number) + " in WriteFile()]\n");
}

TEST(DeviceFaults, AFileFarAboveTheCapIsRefusedWithoutReadingIt) {
  test_support::SimulatedDevice device;
  ASSERT_TRUE(device.Ready());
  // 200 MB that take no room on the disk, and a small malformed file.
  const std::string big = device.PortMap().Folder() + "/big.enc";
  const int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 200'000'000), 0);
  close(fd);
  const std::string small = WriteFile(device.PortMap().Folder(), "0003AABB");

  VeltronaRun large = RunVeltrona(Arguments(big, 10));
  VeltronaRun little = RunVeltrona(Arguments(small, 10));
  // Its record gives the size and nothing that would need the file read.
  std::vector<std::string> withReport = Arguments(big, 10);
  const std::string report = device.PortMap().Folder() + "/report.jsonl";
  withReport.insert(withReport.end(), {"--report", report});
  VeltronaRun recorded = RunVeltrona(withReport);
  EXPECT_EQ(large.status, ShellStatus(-6)) << large.standardError;
  EXPECT_NE(large.standardError.find("is not a valid update: it holds 200000000 bytes, more than the 67108864 (64 MiB) "
                                     "an update file may hold; nothing was sent\n"),
            std::string::npos)
      << large.standardError;
  EXPECT_EQ(little.status, ShellStatus(-6)) << little.standardError;
  EXPECT_EQ(device.Sim().HandshakeRequestsSeen(), 0) << "refused before the device is asked to power-cycle";
  // Reading it first took 289 MiB.
  EXPECT_LT(large.maxResidentKiB, little.maxResidentKiB + 16 * 1024)
      << large.maxResidentKiB << " KiB against " << little.maxResidentKiB << " KiB";
  EXPECT_EQ(recorded.status, ShellStatus(-6)) << recorded.standardError;
  EXPECT_LT(recorded.maxResidentKiB, little.maxResidentKiB + 16 * 1024)
      << recorded.maxResidentKiB << " KiB with a record against " << little.maxResidentKiB << " KiB";
  const std::string record = test_support::ReadTextFile(report);
  EXPECT_NE(record.find(R"("file_sha256":null,"file_bytes":200000000,"frames":null,"result":-6,)"), std::string::npos)
      << record;
}

}  // namespace
