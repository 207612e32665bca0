// The built veltrona binary against the simulated bootloader, reached through
// a private port map: one row per exit code.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "run_veltrona.h"
#include "tests/support/simulated_device.h"

namespace {

constexpr int kPort = test_support::SimulatedDevice::kDefaultPort;

struct Row {
  const char* name;
  sim::SimOptions device;
  std::string updateText;  // written to update.enc; nullopt-like "-" for no file
  std::vector<std::string> extraArguments;
  int exitCode;               // as the program returns it
  const char* causeContains;  // in the line on standard error
};

int ShellStatus(int code) { return code & 0xFF; }

std::string WriteFile(const std::string& folder, const std::string& text) {
  std::string path = folder + "/update.enc";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

const std::string kGoodUpdate = "0003AABBCC0002DDEE";

TEST(EndToEnd, EveryExitCodeMeansWhatItSays) {
  const Row rows[] = {
      {"success", {}, kGoodUpdate, {}, 0, ""},
      {"refused baud rate", {}, kGoodUpdate, {"/B:230400"}, -1, "baud rate 230400 is not supported"},
      {"refused port number", {}, kGoodUpdate, {"/C:COM7"}, -1, "port number 0"},
      {"no answer in the waiting time", {.silentHandshake = true}, kGoodUpdate, {"/T:1"}, -2,
       "no answer from the bootloader"},
      {"one-byte file", {}, "0", {}, -3, "holds 1 bytes"},
      {"odd size", {}, "0001AAB", {}, -6, "not a valid update"},
      {"bad frame", {}, "0003AABB", {}, -6, "format error (length 3)"},
      {"no hexadecimal digit", {}, "0001AZ", {}, -6, "no hexadecimal digit"},
      {"too many failures", {.responseScript = "22,22,22,22"}, kGoodUpdate, {}, -8, "too many errors"},
      {"not a valid device", {.responseScript = "33"}, kGoodUpdate, {}, -9, "not a valid target"},
      {"not ready", {.responseScript = "FE"}, kGoodUpdate, {}, -99, "not ready"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::SimulatedDevice device(row.device);
    ASSERT_TRUE(device.Ready());
    std::string file = WriteFile(device.PortMap().Folder(), row.updateText);
    std::vector<std::string> arguments = {"/C:" + std::to_string(kPort), "/B:115200", "/F:" + file, "/T:10"};
    arguments.insert(arguments.end(), row.extraArguments.begin(), row.extraArguments.end());

    VeltronaRun run = RunVeltrona(arguments);
    EXPECT_EQ(run.status, ShellStatus(row.exitCode)) << run.standardError;
    if (row.exitCode == 0) {
      EXPECT_EQ(run.standardError, "");
    } else {
      EXPECT_NE(run.standardError.find(row.causeContains), std::string::npos) << run.standardError;
      EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << "one line";
    }
  }
}

TEST(EndToEnd, PortsThatCannotBeOpened) {
  test_support::SimulatedDevice device;
  ASSERT_TRUE(device.Ready());
  std::string file = WriteFile(device.PortMap().Folder(), kGoodUpdate);

  // Absent: a map entry that points nowhere.
  ASSERT_EQ(symlink("/dev/veltrona-unplugged", (device.PortMap().Folder() + "/com50").c_str()), 0);
  VeltronaRun absent = RunVeltrona({"/C:50", "/B:115200", "/F:" + file});
  EXPECT_EQ(absent.status, ShellStatus(-1));
  EXPECT_NE(absent.standardError.find("cannot open COM50"), std::string::npos) << absent.standardError;

  // Held by another process.
  int other = open(device.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  VeltronaRun held = RunVeltrona({"/C:" + std::to_string(kPort), "/B:115200", "/F:" + file});
  close(other);
  EXPECT_EQ(held.status, ShellStatus(-1));
  EXPECT_NE(held.standardError.find("another program holds the port"), std::string::npos) << held.standardError;
}

TEST(EndToEnd, FileProblemsFoundBeforeTheTransfer) {
  test_support::SimulatedDevice device;
  ASSERT_TRUE(device.Ready());
  VeltronaRun missing = RunVeltrona({"/C:" + std::to_string(kPort), "/B:115200", "/F:" + device.PortMap().Folder() + "/none.enc"});
  EXPECT_EQ(missing.status, ShellStatus(-4));
  EXPECT_NE(missing.standardError.find("No such file"), std::string::npos) << missing.standardError;
  EXPECT_TRUE(device.Sim().ReceivedFrames().empty());
}

TEST(EndToEnd, ShortFileNameNeedsNoPortAtAll) {
  for (const char* line : {"/C:3 /F:a.enc", "/C:3", "/F:1234567"}) {
    VeltronaRun run = RunVeltrona({line});
    EXPECT_EQ(run.status, ShellStatus(-11)) << line;
    EXPECT_EQ(run.standardError, "Dateiname zu kurz oder unvollständig!\n");
  }
}

TEST(EndToEnd, ADeviceThatVanishesMidTransfer) {
  auto device = std::make_unique<test_support::SimulatedDevice>(sim::SimOptions{.responseScript = "-"});
  ASSERT_TRUE(device->Ready());
  std::string file = WriteFile(device->PortMap().Folder(), kGoodUpdate);
  std::thread unplug([&] {
    device->Sim().WaitUntil([&] { return !device->Sim().ReceivedFrames().empty(); }, std::chrono::seconds(10));
    device.reset();  // the device and its port are gone
  });
  VeltronaRun run = RunVeltrona({"/C:" + std::to_string(kPort), "/B:115200", "/F:" + file});
  unplug.join();
  EXPECT_EQ(run.status, ShellStatus(-10)) << run.standardError;
}

TEST(EndToEnd, HelpVersionAndPortList) {
  for (const char* word : {"--help", "-h", "/?"}) {
    VeltronaRun run = RunVeltrona({word});
    EXPECT_EQ(run.status, 0) << word;
    EXPECT_NE(run.standardOutput.find("-99  the bootloader reported"), std::string::npos) << word;
  }
  VeltronaRun version = RunVeltrona({"--version"});
  EXPECT_EQ(version.standardOutput, "veltrona 1.1.2.3\n");

  test_support::SimulatedDevice device;
  ASSERT_TRUE(device.Ready());
  VeltronaRun list = RunVeltrona({"--list-ports"});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.standardOutput.find("COM" + std::to_string(kPort) + "\t"), std::string::npos) << list.standardOutput;
}

}  // namespace
