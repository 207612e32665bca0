// The built veltrona binary against the simulated bootloader, reached through
// a private port map: one row per exit code.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "end_to_end_support.h"
#include "run_veltrona.h"
#include "update_file_cases.h"
#include "tests/support/simulated_device.h"
#include "tests/support/update_file.h"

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

using end_to_end::kGoodUpdate;
using end_to_end::LogInFolder;
using end_to_end::ReachedStopPoint;
using end_to_end::ShellStatus;
using end_to_end::WriteFile;

void RunRows(const std::vector<Row>& rows) {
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
      EXPECT_EQ(device.Sim().TimingViolations(), std::vector<std::string>{}) << "the pauses the bootloader needs";
    } else {
      EXPECT_NE(run.standardError.find(row.causeContains), std::string::npos) << run.standardError;
      EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << "one line";
    }
  }
}

TEST(EndToEnd, EveryExitCodeMeansWhatItSays) {
  const std::vector<Row> rows = {
      {"success", {}, kGoodUpdate, {}, 0, ""},
      {"answers after the pause", {.responseScript = "d40:11,d40:11"}, kGoodUpdate, {}, 0, ""},
      {"refused baud rate", {}, kGoodUpdate, {"/B:250000"}, -1, "baud rate 250000 is not supported"},
      {"921600 baud", {}, kGoodUpdate, {"/B:921600"}, 0, ""},
      // The bootloader's answer needs 100 ms on the line at 600 baud and
      // over half a second at 110.
      {"600 baud, answered at the line's pace", {.paceBaud = 600}, kGoodUpdate, {"/B:600"}, 0, ""},
      {"110 baud, answered at the line's pace", {.paceBaud = 110}, kGoodUpdate, {"/B:110"}, 0, ""},
      {"refused port number", {}, kGoodUpdate, {"/C:COM7"}, -1, "port number COM7 is not one of 1 to 64"},
      {"no answer in the waiting time", {.silentHandshake = true}, kGoodUpdate, {"/T:1"}, -2,
       "no answer from the bootloader"},
      {"one-byte file", {}, "0", {}, -3, "holds 1 bytes"},
      {"odd size", {}, "0001AAB", {}, -6, "not a valid update"},
      {"bad frame", {}, "0003AABB", {}, -6, "format error (length 3)"},
      {"no hexadecimal digit", {}, "0001AZ", {}, -6, "no hexadecimal digit"},
      {"too many failures", {.responseScript = "22,22,22,22"}, kGoodUpdate, {}, -8, "too many errors"},
      {"not a valid device", {.responseScript = "33"}, kGoodUpdate, {}, -9, "not a valid target"},
      {"not ready", {.responseScript = "FE"}, kGoodUpdate, {}, -99, "not ready"},
      // A response counts only for the frame just sent.
      {"two replies for frame 0, none for frame 1", {.responseScript = "11 11,-,-,-,-"}, kGoodUpdate, {}, -8,
       "too many errors"},
      {"a late reply for frame 0 arrives with the reply to its resend", {.responseScript = "d2800:11 11,-,-,-,-,-"},
       kGoodUpdate, {}, -8, "too many errors"},
  };
  RunRows(rows);
}

TEST(EndToEnd, FaultsOnTheLineNeverEndInSuccessOrAHang) {
  const std::vector<Row> rows = {
      // FF is never a response: the device's replies get through the storm.
      {"a storm of FF", {.stormByte = 0xFF}, kGoodUpdate, {}, 0, ""},
      // The storm alone: not one byte of it may count as an acceptance.
      {"a storm of FF, no reply", {.responseScript = "-,-,-,-", .stormByte = 0xFF}, kGoodUpdate, {}, -8,
       "too many errors"},
      {"a storm of 00, no reply", {.responseScript = "-,-,-,-", .stormByte = 0x00}, kGoodUpdate, {}, -8,
       "too many errors"},
      {"power cycled after the first frame", {.powerCycleAfterFrames = 1}, kGoodUpdate, {}, -8, "too many errors"},
      {"every reply twice", {.doubleReply = true}, kGoodUpdate, {}, 0, ""},
      {"every reply 1 s late, within the deadline", {.lateReplyMs = 1000}, kGoodUpdate, {}, 0, ""},
  };
  RunRows(rows);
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

  // Held by another process. Wine lets a second process open a serial
  // device even without sharing (Windows does not): not testable there.
  if (RunsWindowsBuild()) return;
  int other = open(device.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  VeltronaRun held = RunVeltrona({"/C:" + std::to_string(kPort), "/B:115200", "/F:" + file});
  close(other);
  EXPECT_EQ(held.status, ShellStatus(-1));
  EXPECT_NE(held.standardError.find("another program holds the port"), std::string::npos) << held.standardError;
}

TEST(EndToEnd, FileProblemsAreFoundBeforeTheOperatorPowerCyclesTheDevice) {
  for (const RefusedUpdateFile& row : RefusedUpdateFiles()) {
    SCOPED_TRACE(row.name);
    test_support::SimulatedDevice device;
    ASSERT_TRUE(device.Ready());
    std::string file = row.updateText ? WriteFile(device.PortMap().Folder(), row.updateText)
                                      : device.PortMap().Folder() + "/none.enc";
    VeltronaRun run = RunVeltrona({"/C:" + std::to_string(kPort), "/B:115200", "/F:" + file, "/T:10"});
    EXPECT_EQ(run.status, ShellStatus(row.exitCode)) << run.standardError;
    EXPECT_NE(run.standardError.find(row.causeContains), std::string::npos) << run.standardError;
    EXPECT_EQ(device.Sim().HandshakeRequestsSeen(), 0) << "no 0xF0 before the file is known to be good";
  }
}

TEST(EndToEnd, AFifoAsUpdateFileIsRefusedWithoutWaitingForAWriter) {
  if (RunsWindowsBuild()) GTEST_SKIP() << "a Linux FIFO is not a file a Windows program is given";
  test_support::SimulatedDevice device;
  ASSERT_TRUE(device.Ready());
  const std::string fifo = device.PortMap().Folder() + "/update-pipe.enc";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  // Should veltrona block opening the pipe, free it after a generous bound
  // so the test ends and reports it.
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::atomic<bool> freed{false};
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (finished.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) return;
    for (int attempt = 0; attempt < 100 && !done; ++attempt) {
      int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) {
        freed = true;
        close(writer);
      }
      finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; });
    }
  });
  VeltronaRun run = RunVeltrona({"/C:" + std::to_string(kPort), "/B:115200", "/F:" + fifo, "/T:10"});
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  finished.notify_all();
  watchdog.join();
  EXPECT_FALSE(freed) << "veltrona blocked opening a pipe without a writer";
  EXPECT_EQ(run.status, ShellStatus(-3)) << run.standardError;
  EXPECT_TRUE(device.Sim().ReceivedFrames().empty());
}

TEST(EndToEnd, ShortFileNameNeedsNoPortAtAll) {
  for (const char* line : {"/C:3 /F:a.enc", "/C:3", "/F:1234567"}) {
    VeltronaRun run = RunVeltrona({line});
    EXPECT_EQ(run.status, ShellStatus(-11)) << line;
    EXPECT_EQ(run.standardError, "Dateiname zu kurz oder unvollständig!\n");
  }
}

TEST(EndToEnd, AFileNameWithAccentsReachesTheFileAndTheMessageWhole) {
  test_support::SimulatedDevice device;
  ASSERT_TRUE(device.Ready());
  // Letters outside ASCII, some outside the Windows ANSI code page too.
  const std::string folder = device.PortMap().Folder() + "/Pr\u00fcfstand-\u00e4";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  // A missing one is named in the message as given, in UTF-8. The file is
  // checked before the first request, so the device is still waiting.
  const std::string missing = "Pr\u00fcfstand-\u00e4/Fehlt-\u00f6-\u0159.enc";
  VeltronaRun gone = RunVeltrona({"/C:" + std::to_string(kPort), "/B:115200", "/F:" + folder + "/Fehlt-\u00f6-\u0159.enc"});
  EXPECT_EQ(gone.status, ShellStatus(-4)) << gone.standardError;
  EXPECT_NE(gone.standardError.find(missing), std::string::npos) << gone.standardError;

  const std::string file = test_support::WriteTextFile(folder + "/\u00dcbung-\u00df-\u0159.enc", kGoodUpdate);
  VeltronaRun run = RunVeltrona({"/C:" + std::to_string(kPort), "/B:115200", "/F:" + file, "/T:10"});
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(device.Sim().ReceivedFrames().size(), 2u) << "both frames of the file";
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

TEST(EndToEnd, VeltronaDebugRecordsTheUpdateInTheLogFolder) {
  test_support::SimulatedDevice device;
  ASSERT_TRUE(device.Ready());
  const std::string folder = device.PortMap().Folder();
  std::string file = WriteFile(folder, kGoodUpdate);
  std::optional<LogInFolder> log(folder);
  VeltronaRun run = RunVeltrona({"/C:" + std::to_string(kPort), "/B:115200", "/F:" + file});
  log.reset();
  EXPECT_EQ(run.status, 0) << run.standardError;
  std::string content = test_support::ReadTextFile(folder + "/debug_log.txt");
  EXPECT_NE(content.find("| L:4 | S:030 | ~COM_UpdateAVR() - done\n"), std::string::npos) << content;
  std::string bytes = test_support::ReadTextFile(folder + "/debug_log.bin");
  EXPECT_NE(bytes.find("| L:4 | S:031 | Length:5\n000 003 170 187 204 "), std::string::npos) << "decimal, as set at start";
}

TEST(EndToEnd, WindowsBuildWithoutOptionsAndWithoutADisplaySaysSo) {
  if (!RunsWindowsBuild()) GTEST_SKIP() << "the Linux window has tests of its own";
  // Wine draws the window's dialogs on the X display; without one it makes
  // no window at all.
  const char* display = std::getenv("DISPLAY");
  const std::string previous = display ? display : "";
  unsetenv("DISPLAY");
  VeltronaRun run = RunVeltrona({});
  if (display) setenv("DISPLAY", previous.c_str(), 1);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.standardError,
            "veltrona: no display to open the window on; for an unattended update give the options, for example: "
            "veltrona /C:3 /B:115200 /F:update.enc (see --help)\n");
}

TEST(EndToEnd, TerminationSignalsStopAtTheNextWaitAndReleaseThePort) {
  if (RunsWindowsBuild()) GTEST_SKIP() << "a Windows program is stopped by console events, not by POSIX signals";
  const struct {
    const char* name;
    int signal;
    int status;
    sim::SimOptions device;
    bool duringTransfer;  // else while waiting for the bootloader
  } rows[] = {
      {"Ctrl+C while waiting", SIGINT, 130, {.silentHandshake = true}, false},
      {"kill during the transfer", SIGTERM, 143, {.responseScript = "-"}, true},
      {"terminal closed while waiting", SIGHUP, 129, {.silentHandshake = true}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::SimulatedDevice device(row.device);
    ASSERT_TRUE(device.Ready());
    const std::string folder = device.PortMap().Folder();
    std::string file = WriteFile(folder, kGoodUpdate);
    std::optional<LogInFolder> log(folder);
    std::chrono::steady_clock::time_point signalled{};
    VeltronaRun run = RunVeltrona(
        {"/C:" + std::to_string(kPort), "/B:115200", "/F:" + file, "/T:60"}, {.whileRunning = [&](pid_t pid) {
          device.WaitUntil([&] { return ReachedStopPoint(device.Sim(), row.duringTransfer); });
          signalled = std::chrono::steady_clock::now();
          kill(pid, row.signal);
        }});
    auto exited = std::chrono::steady_clock::now();
    log.reset();
    EXPECT_EQ(run.status, row.status) << run.standardError;
    EXPECT_NE(run.standardError.find("stopped by SIG"), std::string::npos) << run.standardError;
    EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << "one line";
    EXPECT_LT(exited - signalled, std::chrono::seconds(2)) << "stopped at the next wait";
    EXPECT_TRUE(device.WaitUntil([&] { return device.Sim().ToolCloses() >= 1; })) << "the port was closed";
    if (row.duringTransfer) {
      // The log was drained on the way out.
      std::string log = test_support::ReadTextFile(folder + "/debug_log.txt");
      EXPECT_NE(log.find("| ~COM_UpdateAVR() - stopped on request\n"), std::string::npos) << log;
    }
  }
}

TEST(EndToEnd, WindowsLogoffStopsAtTheNextWaitAndReleasesThePort) {
  if (!RunsWindowsBuild()) GTEST_SKIP() << "the end of a Windows session; Linux has SIGHUP";
  // What Windows does at logoff and shutdown: every window of the session
  // is asked and told that the session ends (wineboot does it under Wine).
  // A program that loads user32.dll gets no console event then.
  const struct {
    const char* name;
    sim::SimOptions device;
    bool duringTransfer;
  } rows[] = {
      {"while waiting for the bootloader", {.silentHandshake = true}, false},
      {"during the transfer", {.responseScript = "-"}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::SimulatedDevice device(row.device);
    ASSERT_TRUE(device.Ready());
    const std::string folder = device.PortMap().Folder();
    std::string file = WriteFile(folder, kGoodUpdate);
    std::optional<LogInFolder> log(folder);
    std::chrono::steady_clock::time_point ended{};
    int sessionEnd = -1;
    VeltronaRun run = RunVeltrona(
        {"/C:" + std::to_string(kPort), "/B:115200", "/F:" + file, "/T:60"}, {.whileRunning = [&](pid_t) {
          device.WaitUntil([&] { return ReachedStopPoint(device.Sim(), row.duringTransfer); });
          sessionEnd = std::system((WindowsLauncher() + " wineboot --end-session --force >/dev/null 2>&1").c_str());
          ended = std::chrono::steady_clock::now();
        }});
    auto exited = std::chrono::steady_clock::now();
    log.reset();
    EXPECT_EQ(sessionEnd, 0) << "wineboot --end-session";
    EXPECT_EQ(run.status, 129) << run.standardError;
    EXPECT_NE(run.standardError.find("stopped by SIGHUP"), std::string::npos) << run.standardError;
    EXPECT_LT(exited - ended, std::chrono::seconds(5)) << "within the time the system allows";
    EXPECT_TRUE(device.WaitUntil([&] { return device.Sim().ToolCloses() >= 1; })) << "the port was closed";
    if (row.duringTransfer) {
      // The log was drained on the way out.
      std::string log = test_support::ReadTextFile(folder + "/debug_log.txt");
      EXPECT_NE(log.find("| ~COM_UpdateAVR() - stopped on request\n"), std::string::npos) << log;
    }
  }
}

TEST(EndToEnd, AClosedOutputNeverChangesTheExitCode) {
  test_support::SimulatedDevice device;
  ASSERT_TRUE(device.Ready());
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
  } rows[] = {
      {{"/C:" + std::to_string(kPort), "/B:115200", "/F:" + device.PortMap().Folder() + "/none.enc"}, -4},
      {{"/C:3", "/F:a.enc"}, -11},
      {{"--help"}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments.back());
    VeltronaRun run = RunVeltrona(row.arguments, {.outputToClosedPipes = true});
    EXPECT_EQ(run.status, ShellStatus(row.exitCode)) << "not a death by SIGPIPE (1013)";
  }
}

TEST(EndToEnd, HelpVersionAndPortList) {
  for (const char* word : {"--help", "-h", "/?"}) {
    VeltronaRun run = RunVeltrona({word});
    EXPECT_EQ(run.status, 0) << word;
    EXPECT_NE(run.standardOutput.find("-99  157  The bootloader reported"), std::string::npos) << word;
  }
  VeltronaRun version = RunVeltrona({"--version"});
  EXPECT_EQ(version.standardOutput, "veltrona 1.1.2.3\n");

  test_support::SimulatedDevice device;
  ASSERT_TRUE(device.Ready());
  VeltronaRun list = RunVeltrona({"--list-ports"});
  EXPECT_EQ(list.status, 0);
  // Wine lists only the ports its prefix registered when it started, not a
  // dosdevices link made afterwards.
  if (RunsWindowsBuild()) return;
  EXPECT_NE(list.standardOutput.find("COM" + std::to_string(kPort) + "\t"), std::string::npos) << list.standardOutput;
}

}  // namespace
