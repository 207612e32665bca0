// The built veltrona against a fixture of simulated bootloaders, several
// ports in one command: what each device gets, what the operator reads,
// the exit code, the record of every device, stop signals, and --check.
// With VELTRONA_COMMAND naming a Windows build it runs that build under
// Wine; the cases Wine cannot show skip themselves.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "end_to_end_support.h"
#include "run_veltrona.h"
#include "tests/support/simulated_device.h"
#include "tests/support/simulated_fixture.h"
#include "tests/support/update_file.h"
#include "tests/support/wine_paths.h"
#include "update_file_cases.h"

namespace {

using test_support::SimulatedFixture;

using end_to_end::Lines;
using end_to_end::LogInFolder;
using end_to_end::ReachedStopPoint;
using end_to_end::ShellStatus;
using end_to_end::WriteFile;

// Four frames, so a device can vanish in the middle of the transfer.
constexpr const char* kUpdateText = "0003AABBCC0002DDEE0001110004A1B2C3D4";
const test_support::Bytes kImage = test_support::BytesOfHex(kUpdateText);
// Its SHA-256, as sha256sum gives it.
constexpr const char* kUpdateSha256 = "ef7bcfc8e74d7c2e6a243d54e2b5fb891b5f1ccf7fdce37b51a2e9c16c70fbc9";

// A path of the test as the program under test is given it.
std::string AsGiven(const std::string& path) { return RunsWindowsBuild() ? test_support::OnDriveZ(path) : path; }

// What a record says for the device behind port `port` of the fixture.
std::string DeviceInRecord(const SimulatedFixture& fixture, int port) {
  if (RunsWindowsBuild()) return "\\\\\\\\.\\\\COM" + std::to_string(port);  // \\.\COMn, escaped
  return fixture.PortMap().LinkPath(port);
}

// The record's times, checked for their form and replaced by "T".
std::string WithoutTimes(const std::string& record) {
  static const std::regex time("\"(started|ended)\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\"");
  return std::regex_replace(record, time, "\"$1\":\"T\"");
}

// A record's "started" or "ended" as milliseconds of its day (UTC).
long long RecordTime(const std::string& record, const std::string& field) {
  const std::regex time("\"" + field + "\":\"[^\"]*T(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d{3})Z\"");
  std::smatch m;
  if (!std::regex_search(record, m, time)) return -1;
  return ((std::stoll(m[1]) * 60 + std::stoll(m[2])) * 60 + std::stoll(m[3])) * 1000 + std::stoll(m[4]);
}

// Milliseconds from a record's "started" to its "ended".
long long RecordMilliseconds(const std::string& record) {
  return RecordTime(record, "ended") - RecordTime(record, "started");
}

// The records of a report by port.
std::map<int, std::string> RecordsByPort(const std::string& report) {
  std::map<int, std::string> records;
  for (const std::string& line : Lines(report)) {
    int port = -1;
    if (std::sscanf(line.c_str(), "{\"port\":%d,", &port) != 1 || line.back() != '}') {
      ADD_FAILURE() << "not a whole record: " << line;
      continue;
    }
    EXPECT_EQ(records.count(port), 0u) << "COM" << port << " recorded twice";
    records[port] = line;
  }
  return records;
}

// A line of standard error as a JSON string holds it (a Windows device
// path brings backslashes).
std::string JsonEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

struct ExpectedRecord {
  int result;
  std::string message;
  bool identified;  // the bootloader answered
};

std::string RecordText(const SimulatedFixture& fixture, int port, const std::string& file, const ExpectedRecord& r) {
  return "{\"port\":" + std::to_string(port) + ",\"device\":\"" + DeviceInRecord(fixture, port) +
         "\",\"adapter\":null,\"file\":\"" + AsGiven(file) + "\",\"file_sha256\":\"" + kUpdateSha256 +
         "\",\"file_bytes\":36,\"frames\":4,\"result\":" + std::to_string(r.result) + ",\"message\":\"" + JsonEscaped(r.message) +
         "\",\"bootloader_version\":" + (r.identified ? "\"1.00\"" : "null") +
         ",\"device_name\":" + (r.identified ? "\"Ardel\"" : "null") +
         ",\"started\":\"T\",\"ended\":\"T\",\"resent_frames\":0}";
}

class Fixture : public ::testing::Test {
 protected:
  std::string WriteUpdate(const SimulatedFixture& fixture) {
    return WriteFile(fixture.PortMap().Folder(), kUpdateText);
  }
  std::vector<std::string> Arguments(const SimulatedFixture& fixture, const std::string& file, const char* seconds) {
    return {"/C:" + fixture.PortList(), "/B:115200", "/F:" + file, std::string("/T:") + seconds};
  }
};


TEST_F(Fixture, EachDeviceEndsOnItsOwnAndTheOthersNeverWait) {
  // COM11 is silent, COM12 vanishes while the tool waits for the answer to
  // its second frame (the port fails, -10), COM13's bootloader is not ready;
  // COM14-18 are healthy.
  std::vector<sim::SimOptions> devices = {
      {.silentHandshake = true}, {.vanishAfterFrames = 2}, {.responseScript = "FE"}};
  devices.resize(8);
  SimulatedFixture fixture(devices);
  ASSERT_TRUE(fixture.Ready());
  const std::string file = WriteUpdate(fixture);
  const std::string report = fixture.PortMap().Folder() + "/line4.jsonl";
  std::vector<std::string> arguments = Arguments(fixture, file, "3");
  arguments.insert(arguments.end(), {"--report", AsGiven(report)});

  const VeltronaRun run = RunVeltrona(arguments);
  EXPECT_EQ(run.status, ShellStatus(-12)) << run.standardError;

  for (std::size_t i = 3; i < 8; ++i) {
    EXPECT_EQ(fixture.Sim(i).AcceptedImage(), kImage) << "COM" << fixture.Port(i);
    // Under Wine one run in twelve saw a pause after the confirmation of
    // 2 ms on one of the eight devices; the single port's test keeps
    // checking the pauses there.
    if (RunsWindowsBuild()) continue;
    EXPECT_EQ(fixture.Sim(i).TimingViolations(), std::vector<std::string>{}) << "the pauses the bootloader needs";
  }
  const std::vector<std::string> lines = Lines(run.standardError);
  ASSERT_EQ(lines.size(), 4u) << "one line per failed port and the summary:\n" << run.standardError;
  EXPECT_EQ(lines[0].rfind("veltrona: COM11: no answer from the bootloader on COM11", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("veltrona: COM12: the transfer failed: ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "veltrona: COM13: the bootloader reported that it is not ready");
  EXPECT_EQ(lines[3], "veltrona: 5 of 8 devices updated, 3 failed (COM11, COM12, COM13)");

  const std::map<int, std::string> records = RecordsByPort(test_support::ReadTextFile(report));
  ASSERT_EQ(records.size(), 8u);
  // The message is the line on standard error, without the port's prefix.
  const auto message = [&](std::size_t line) { return lines[line].substr(std::string("veltrona: COM11: ").size()); };
  EXPECT_EQ(WithoutTimes(records.at(11)), RecordText(fixture, 11, file, {-2, message(0), false}));
  EXPECT_EQ(WithoutTimes(records.at(12)), RecordText(fixture, 12, file, {-10, message(1), true}));
  EXPECT_EQ(WithoutTimes(records.at(13)),
            RecordText(fixture, 13, file, {-99, "the bootloader reported that it is not ready", true}));
  for (int port = 14; port <= 18; ++port) {
    EXPECT_EQ(WithoutTimes(records.at(port)), RecordText(fixture, port, file, {0, "", true}));
  }

  // All started at once; the silent device held its port for the whole
  // waiting time while the healthy ones never waited for it.
  for (const auto& [port, record] : records) {
    EXPECT_LT(std::abs(RecordTime(record, "started") - RecordTime(records.at(11), "started")), 1000) << record;
  }
  EXPECT_GE(RecordMilliseconds(records.at(11)), 3000) << records.at(11);
  for (int port = 14; port <= 18; ++port) EXPECT_LT(RecordMilliseconds(records.at(port)), 2000) << records.at(port);
}

// Eight devices here, four at once for veltrona.exe under Wine. The first is
// powered over its USB cable: its port vanishes when the fixture is switched
// off and comes back a second later, and it is updated as the others are.
TEST_F(Fixture, EveryDeviceUpdatedGivesZero) {
  const std::size_t devices = RunsWindowsBuild() ? 4 : 8;
  std::vector<sim::SimOptions> options(devices);
  options[0] = {.powerCycleRequests = 1000, .vanishAfterRequests = 3, .returnAfterMs = 1000};
  SimulatedFixture fixture(options, 21);
  ASSERT_TRUE(fixture.Ready());
  const std::string file = WriteUpdate(fixture);
  const VeltronaRun run = RunVeltrona(Arguments(fixture, file, "10"));
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "veltrona: " + std::to_string(devices) + " of " + std::to_string(devices) +
                                   " devices updated\n");
  for (std::size_t i = 0; i < fixture.Size(); ++i) EXPECT_EQ(fixture.Sim(i).AcceptedImage(), kImage) << i;
  EXPECT_EQ(fixture.Sim(0).Returns(), 1);
}

TEST_F(Fixture, AStopSignalClosesAndReleasesEveryPort) {
  if (RunsWindowsBuild()) GTEST_SKIP() << "a Windows program is stopped by console events, not by POSIX signals";
  const struct {
    int signal;
    int status;
  } rows[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status);
    // Four wait for the bootloader, four are in the middle of a transfer.
    std::vector<sim::SimOptions> devices(4, sim::SimOptions{.silentHandshake = true});
    devices.resize(8, sim::SimOptions{.responseScript = "-,-,-,-"});
    SimulatedFixture fixture(devices);
    ASSERT_TRUE(fixture.Ready());
    const std::string folder = fixture.PortMap().Folder();
    const std::string file = WriteUpdate(fixture);
    LogInFolder logged(folder);
    std::vector<std::string> arguments = Arguments(fixture, file, "60");
    arguments.insert(arguments.end(), {"--report", folder + "/r.jsonl"});
    std::chrono::steady_clock::time_point signalled{};
    const VeltronaRun run = RunVeltrona(arguments, {.whileRunning = [&](pid_t pid) {
                                                      // A device that confirmed is in its transfer.
                                                      fixture.WaitForAll([](sim::BootloaderSim& sim) {
                                                        return ReachedStopPoint(sim, sim.Confirmed());
                                                      });
                                                      signalled = std::chrono::steady_clock::now();
                                                      kill(pid, row.signal);
                                                    }});
    const auto exited = std::chrono::steady_clock::now();
    EXPECT_EQ(run.status, row.status) << run.standardError;
    EXPECT_LT(exited - signalled, std::chrono::seconds(2)) << "every port stopped at its next wait";
    EXPECT_NE(Lines(run.standardError).back().find("stopped by SIG"), std::string::npos) << run.standardError;
    for (std::size_t i = 0; i < fixture.Size(); ++i) {
      SCOPED_TRACE(fixture.Port(i));
      EXPECT_TRUE(fixture.Sim(i).WaitUntil([&] { return fixture.Sim(i).ToolCloses() >= 1; }, std::chrono::seconds(5)));
      // Another program can take the port at once.
      int other = open(fixture.Sim(i).SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      EXPECT_GE(other, 0);
      EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "still locked";
      close(other);
    }
    // The log was drained on the way out: each transfer's last words.
    const std::string log = test_support::ReadTextFile(folder + "/debug_log.txt");
    for (int port = 15; port <= 18; ++port) {
      EXPECT_NE(log.find("| COM" + std::to_string(port) + " | ~COM_UpdateAVR() - stopped on request\n"),
                std::string::npos)
          << "COM" << port;
    }
    // Every device has its record, saying it was stopped.
    const std::map<int, std::string> records = RecordsByPort(test_support::ReadTextFile(folder + "/r.jsonl"));
    EXPECT_EQ(records.size(), 8u);
    for (const auto& [port, record] : records) {
      EXPECT_NE(record.find("\"result\":" + std::to_string(row.status) + ","), std::string::npos) << record;
    }
  }
}

TEST_F(Fixture, TwoRunsAppendingToOneReportKeepEveryLineWhole) {
  if (RunsWindowsBuild()) GTEST_SKIP() << "two runs at once share the Wine prefix's port links";
  SimulatedFixture fixture(std::vector<sim::SimOptions>(8));
  ASSERT_TRUE(fixture.Ready());
  const std::string file = WriteUpdate(fixture);
  const std::string report = fixture.PortMap().Folder() + "/shared.jsonl";
  VeltronaRun first, second;
  std::thread other([&] { second = RunVeltrona({"/C:15-18", "/B:115200", "/F:" + file, "--report", report}); });
  first = RunVeltrona({"/C:11-14", "/B:115200", "/F:" + file, "--report", report});
  other.join();
  EXPECT_EQ(first.status, 0) << first.standardError;
  EXPECT_EQ(second.status, 0) << second.standardError;
  const std::map<int, std::string> records = RecordsByPort(test_support::ReadTextFile(report));
  ASSERT_EQ(records.size(), 8u);
  for (const auto& [port, record] : records) {
    EXPECT_EQ(WithoutTimes(record), RecordText(fixture, port, file, {0, "", true}));
  }
}

TEST_F(Fixture, AReportThatCannotBeOpenedStopsTheRunBeforeAnyPortIsTouched) {
  SimulatedFixture fixture(std::vector<sim::SimOptions>(2), 31);
  ASSERT_TRUE(fixture.Ready());
  const std::string folder = fixture.PortMap().Folder();
  const std::string file = WriteUpdate(fixture);
  const struct {
    const char* name;
    std::string report;
    std::string ports;
  } rows[] = {
      {"no such folder, two ports", folder + "/none/r.jsonl", fixture.PortList()},
      {"a folder, one port", folder, std::to_string(fixture.Port(0))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const VeltronaRun run =
        RunVeltrona({"/C:" + row.ports, "/B:115200", "/F:" + file, "/T:3", "--report", AsGiven(row.report)});
    EXPECT_EQ(run.status, ShellStatus(-12)) << run.standardError;
    EXPECT_EQ(Lines(run.standardError).size(), 1u) << run.standardError;
    EXPECT_EQ(run.standardError.rfind("veltrona: cannot open the report '" + AsGiven(row.report) + "' for appending: ", 0),
              0u)
        << run.standardError;
  }
  for (std::size_t i = 0; i < fixture.Size(); ++i) EXPECT_EQ(fixture.Sim(i).ToolOpens(), 0) << "port touched";
}

TEST_F(Fixture, ARecordThatCannotBeWrittenIsOneLineAndMinusTwelve) {
  if (RunsWindowsBuild()) GTEST_SKIP() << "/dev/full is Linux's";
  SimulatedFixture fixture(std::vector<sim::SimOptions>(2));
  ASSERT_TRUE(fixture.Ready());
  const std::string file = WriteUpdate(fixture);
  const VeltronaRun run = RunVeltrona({"/C:" + fixture.PortList(), "/B:115200", "/F:" + file, "--report", "/dev/full"});
  EXPECT_EQ(run.status, ShellStatus(-12)) << run.standardError;
  EXPECT_EQ(run.standardError,
            "veltrona: the report '/dev/full' lacks the records of COM11, COM12: No space left on device\n"
            "veltrona: 2 of 2 devices updated\n");
  for (std::size_t i = 0; i < fixture.Size(); ++i) EXPECT_EQ(fixture.Sim(i).AcceptedImage(), kImage);
}

TEST_F(Fixture, OnePortWithAReportKeepsItsOwnExitCodeAndOutput) {
  const struct {
    const char* name;
    sim::SimOptions device;
    int exitCode;
    const char* standardError;  // the start of it
    bool identified;
  } rows[] = {
      {"updated", {}, 0, "", true},
      {"silent", {.silentHandshake = true}, -2, "veltrona: no answer from the bootloader on COM41", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SimulatedFixture fixture({row.device}, 41);
    ASSERT_TRUE(fixture.Ready());
    const std::string file = WriteUpdate(fixture);
    const std::string report = fixture.PortMap().Folder() + "/r.jsonl";
    const VeltronaRun run = RunVeltrona({"/C:41", "/B:115200", "/F:" + file, "/T:1", "--report", AsGiven(report)});
    EXPECT_EQ(run.status, ShellStatus(row.exitCode)) << run.standardError;
    EXPECT_EQ(run.standardError.rfind(row.standardError, 0), 0u) << run.standardError;
    const std::string message =
        row.exitCode == 0 ? "" : run.standardError.substr(std::string("veltrona: ").size(), run.standardError.size() - 11);
    EXPECT_EQ(WithoutTimes(test_support::ReadTextFile(report)),
              RecordText(fixture, 41, file, {row.exitCode, message, row.identified}) + "\n");
  }
}

TEST_F(Fixture, TheLogNamesThePortOfEveryLine) {
  SimulatedFixture fixture(std::vector<sim::SimOptions>(2), 51);
  ASSERT_TRUE(fixture.Ready());
  const std::string folder = fixture.PortMap().Folder();
  const std::string file = WriteUpdate(fixture);
  VeltronaRun run;
  {
    LogInFolder logged(folder);
    run = RunVeltrona(Arguments(fixture, file, "10"));
  }
  EXPECT_EQ(run.status, 0) << run.standardError;
  const std::string text = test_support::ReadTextFile(folder + "/debug_log.txt");
  int lines[2] = {};
  for (const std::string& line : Lines(text)) {
    if (line.empty()) continue;
    const bool first = line.find(" | COM51 | ") != std::string::npos;
    const bool second = line.find(" | COM52 | ") != std::string::npos;
    EXPECT_TRUE(first != second) << "one port per line: " << line;
    ++lines[second ? 1 : 0];
  }
  EXPECT_GT(lines[0], 5);
  EXPECT_GT(lines[1], 5);
  EXPECT_NE(text.find("| L:4 | S:030 | COM52 | ~COM_UpdateAVR() - done\n"), std::string::npos) << text;
  const std::string bytes = test_support::ReadTextFile(folder + "/debug_log.bin");
  EXPECT_NE(bytes.find("| L:4 | S:031 | COM51 | Length:5\n000 003 170 187 204 "), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("| L:4 | S:031 | COM52 | Length:5\n000 003 170 187 204 "), std::string::npos) << bytes;
}

TEST_F(Fixture, RefusedValuesAreNamedAsTyped) {
  const struct {
    const char* option;
    const char* message;
  } rows[] = {
      {"/B:abc", "veltrona: baud rate abc is not supported; use one of 110, "},
      {"/C:99999999999", "veltrona: port number 99999999999 is not one of 1 to 64 (give /C:3 for COM3)\n"},
      {"/C:3,x", "veltrona: 'x' in the port list 3,x is not a port number from 1 to 64 or a range of them"},
      {"/C:10-3", "veltrona: the range 10-3 in the port list 10-3 runs backwards; give it as 3-10\n"},
      {"/C:3-5,4", "veltrona: COM4 is named twice in the port list 3-5,4\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.option);
    const VeltronaRun run = RunVeltrona({"/C:3", row.option, "/F:update.enc"});
    EXPECT_EQ(run.status, ShellStatus(-1));
    EXPECT_EQ(run.standardError.rfind(row.message, 0), 0u) << run.standardError;
  }
}

TEST(FileCheck, GivesTheUnattendedUpdatesVerdictWithoutADevice) {
  for (const RefusedUpdateFile& row : RefusedUpdateFiles()) {
    SCOPED_TRACE(row.name);
    test_support::SimulatedDevice device;
    ASSERT_TRUE(device.Ready());
    const std::string file =
        row.updateText ? WriteFile(device.PortMap().Folder(), row.updateText) : device.PortMap().Folder() + "/none.enc";
    const VeltronaRun check = RunVeltrona({"--check", AsGiven(file)});
    const VeltronaRun update = RunVeltrona({"/C:" + std::to_string(device.PortNumber()), "/B:115200", "/F:" + file});
    EXPECT_EQ(check.status, ShellStatus(row.exitCode)) << check.standardError;
    EXPECT_EQ(check.standardError, update.standardError) << "the same line as the update";
    EXPECT_NE(check.standardError.find(row.causeContains), std::string::npos) << check.standardError;
    EXPECT_EQ(check.standardOutput, "");
  }

  test_support::TempDir dir;
  const std::string good = test_support::WriteTextFile(dir.File("update.enc"), kUpdateText);
  const VeltronaRun check = RunVeltrona({"--check", AsGiven(good)});
  EXPECT_EQ(check.status, 0) << check.standardError;
  EXPECT_EQ(check.standardOutput, AsGiven(good) + ": a valid update\n"
                                                  "frames:      4\n"
                                                  "image bytes: 18\n"
                                                  "file bytes:  36\n"
                                                  "SHA-256:     " + kUpdateSha256 + "\n");
  EXPECT_EQ(check.standardError, "");
}

}  // namespace
