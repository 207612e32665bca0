// Opening, appending to and locking the two log files.
#include <gtest/gtest.h>
#include <unistd.h>
// A file size limit, named pipes and devices are POSIX's; the Windows
// build's own test of what may be a log is in tests/windows.
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <csignal>
#include <functional>

#include <algorithm>
#include <filesystem>
#include <string>

#include "debuglog/debug_log.h"
#include "debuglog/debug_log_probe.h"
#include "log_test_support.h"

namespace {

using logtest::FileLockHolder;
using logtest::ReadWholeFile;

class LogFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    log = logtest::MakeLog(dir);
    log->SetMaxLevel(5);
    log->SetDataFormat(2);
  }

  void Outputs(bool expected[2]) {
    bool textSocket = true, dataSocket = true;
    ASSERT_EQ(log->GetOutputs(expected[0], expected[1], textSocket, dataSocket), 0);
  }

  logtest::TempDir dir;
  std::unique_ptr<C_Debug_Log> log;
};

TEST_F(LogFiles, NewFilesBeginWithALineFeedAndHoldTheEntries) {
  log->EnableOutputs(true, true, false, false);
  log->LogText(4, "abc", 9);
  const unsigned char bytes[] = {7, 255};
  log->LogData(3, bytes, 2, 32);
  log->LogData(3, bytes, 1, 32);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));

  EXPECT_EQ(logtest::MaskTimes(ReadWholeFile(dir.File("debug_log.txt"))), "\nhh:mm:ss,mmm | L:4 | S:009 | abc\n");
  // Each block's header begins with a line feed and so ends the previous
  // block's open line.
  EXPECT_EQ(logtest::MaskTimes(ReadWholeFile(dir.File("debug_log.bin"))),
            "\n"
            "\nhh:mm:ss,mmm | L:3 | S:032 | Length:2\n007 255 "
            "\nhh:mm:ss,mmm | L:3 | S:032 | Length:1\n007 ");
}

TEST_F(LogFiles, ExistingFilesKeepTheirContent) {
  logtest::WriteWholeFile(dir.File("debug_log.txt"), "earlier run");
  logtest::WriteWholeFile(dir.File("debug_log.bin"), "earlier data");
  log->EnableOutputs(true, true, false, false);
  log->LogText(4, "now", 9);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
  // Closing and opening again (each switch does) adds one more line feed.
  log->EnableOutputs(true, true, false, false);

  const std::string text = ReadWholeFile(dir.File("debug_log.txt"));
  EXPECT_EQ(text.rfind("earlier run\n", 0), 0u) << text;
  EXPECT_NE(text.find(" | now\n\n"), std::string::npos) << text;
  EXPECT_EQ(ReadWholeFile(dir.File("debug_log.bin")), "earlier data\n\n");
}

TEST_F(LogFiles, RequestingOnlyTheTextFileClosesTheDataFile) {
  log->EnableOutputs(true, true, false, false);
  EXPECT_FALSE(FileLockHolder(dir.File("debug_log.bin")).Locked());
  log->EnableOutputs(true, false, false, false);
  EXPECT_TRUE(FileLockHolder(dir.File("debug_log.bin")).Locked());
  EXPECT_FALSE(FileLockHolder(dir.File("debug_log.txt")).Locked());
  bool files[2];
  Outputs(files);
  EXPECT_TRUE(files[0]);
  EXPECT_FALSE(files[1]);
}

TEST_F(LogFiles, AFileHeldByAnotherLeavesBothFilesClosed) {
  for (const char* held : {"debug_log.txt", "debug_log.bin"}) {
    SCOPED_TRACE(held);
    {
      FileLockHolder other(dir.File(held));
      ASSERT_TRUE(other.Locked());
      log->EnableOutputs(true, true, true, false);
      bool files[2] = {true, true};
      Outputs(files);
      EXPECT_FALSE(files[0]);
      EXPECT_FALSE(files[1]);
      // Neither file is left held by the log.
      EXPECT_TRUE(FileLockHolder(dir.File(std::string(held) == "debug_log.txt" ? "debug_log.bin" : "debug_log.txt"))
                      .Locked());
    }
    // The mirror was switched on anyway.
    bool files[2], textSocket = false, dataSocket = true;
    ASSERT_EQ(log->GetOutputs(files[0], files[1], textSocket, dataSocket), 0);
    EXPECT_TRUE(textSocket);
    EXPECT_FALSE(dataSocket);
  }
}

TEST_F(LogFiles, AnOpenLogFileCannotBeTakenByAnother) {
  log->EnableOutputs(true, true, false, false);
  bool files[2] = {false, false};
  Outputs(files);
  ASSERT_TRUE(files[0] && files[1]);
  for (const char* name : {"debug_log.txt", "debug_log.bin"}) {
    EXPECT_FALSE(FileLockHolder(dir.File(name)).Locked()) << name;
  }
}

TEST_F(LogFiles, LogsInAMissingDirectoryAfterCreatingIt) {
  const std::string sub = dir.path() + "/logs";
  ASSERT_EQ(log->SetDirectory(sub), 0);
  log->EnableOutputs(true, false, false, false);
  log->LogText(4, "inside", 9);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
  EXPECT_NE(ReadWholeFile(sub + "/debug_log.txt").find("inside"), std::string::npos);
}

#ifndef _WIN32
TEST_F(LogFiles, AFullFileLosesOnlyWhatCannotBeWritten) {
  // The text file is already as large as the process may write files (a
  // full disk answers writes the same way); the data file beside it is not.
  constexpr rlim_t kLimit = 64 * 1024;
  logtest::WriteWholeFile(dir.File("debug_log.txt"), std::string(kLimit, 'x'));
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit limited = previous;
  limited.rlim_cur = kLimit;
  void (*previousHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

  log->EnableOutputs(true, true, false, false);
  bool files[2];
  Outputs(files);
  EXPECT_TRUE(files[0]);
  const unsigned char byte = 1;
  for (int i = 0; i < 100; ++i) {
    log->LogText(4, "lost", 30);
    log->LogData(4, &byte, 1, 31);
  }
  bool written = DebugLogProbe::WaitUntilWritten(*log);
  log->EnableOutputs(false, false, false, false);
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, previousHandler);
  ASSERT_TRUE(written);
  EXPECT_EQ(ReadWholeFile(dir.File("debug_log.txt")).size(), kLimit);
  // The data file got every block: its opening line feed and two per block.
  const std::string data = ReadWholeFile(dir.File("debug_log.bin"));
  EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 1 + 2 * 100);
}

TEST_F(LogFiles, OnlyARegularFileIsALogAndOpeningOneNeverWaits) {
  // A named pipe without a reader would keep an ordinary open waiting for
  // ever, and the update with it.
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"device", [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); }},
      {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir.path() + "/" + c.name;
    std::filesystem::create_directory(folder);
    c.make(folder + "/debug_log.txt");
    ASSERT_EQ(log->SetDirectory(folder), 0);
    log->EnableOutputs(true, true, false, false);
    bool files[2] = {true, true};
    Outputs(files);
    EXPECT_FALSE(files[0]);
    EXPECT_FALSE(files[1]);
  }
}
#endif  // _WIN32

}  // namespace
