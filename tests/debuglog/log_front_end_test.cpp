// What the front end accepts, its settings, and the order entries come out in.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "debuglog/debug_environment.h"
#include "debuglog/debug_log.h"
#include "debuglog/debug_log_probe.h"
#include "log_test_support.h"

namespace {

using logtest::ReadWholeFile;
using logtest::SplitLines;

class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    log = logtest::MakeLog(dir);
  }
  void TearDown() override { DebugLogProbe::ResumeWorker(*log); }

  // Counts what one batch of calls queues while the worker stands still.
  template <typename Calls>
  int Queued(Calls calls) {
    DebugLogProbe::PauseWorker(*log);
    int before = DebugLogProbe::QueueCount(*log);
    calls();
    int queued = DebugLogProbe::QueueCount(*log) - before;
    DebugLogProbe::ResumeWorker(*log);
    EXPECT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
    return queued;
  }

  std::string TextLog() { return ReadWholeFile(dir.File("debug_log.txt")); }

  logtest::TempDir dir;
  std::unique_ptr<C_Debug_Log> log;
};

const unsigned char kBytes[] = {1, 2, 3};

TEST_F(FrontEnd, WithAllOutputsOffNothingIsQueuedAtAnyLevel) {
  ASSERT_EQ(log->SetMaxLevel(5), 0);
  EXPECT_EQ(Queued([&] {
              for (int level = 0; level <= 5; ++level) {
                log->LogText(level, "text", 30);
                log->LogData(level, kBytes, 3, 31);
                EXPECT_FALSE(log->WouldAccept(level));
              }
            }),
            0);
}

TEST_F(FrontEnd, LevelsAreQueuedUpToTheHighestLevel) {
  log->EnableOutputs(false, false, true, false);  // any output will do
  struct Case {
    int maxLevel;
    int level;
    bool queued;
  };
  const Case cases[] = {{5, 0, true}, {5, 5, true}, {5, -1, false}, {5, 6, false},
                        {2, 2, true}, {2, 4, false}, {0, 0, true},  {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("max " + std::to_string(c.maxLevel) + " level " + std::to_string(c.level));
    ASSERT_EQ(log->SetMaxLevel(c.maxLevel), 0);
    EXPECT_EQ(log->WouldAccept(c.level), c.queued);
    EXPECT_EQ(Queued([&] { log->LogText(c.level, "text", 30); }), c.queued ? 1 : 0);
    EXPECT_EQ(Queued([&] { log->LogData(c.level, kBytes, 3, 31); }), c.queued ? 1 : 0);
  }
}

TEST_F(FrontEnd, HighestLevelIsTwoAtStartAndRefusesOutOfRangeChanges) {
  log->EnableOutputs(false, false, true, false);
  EXPECT_TRUE(log->WouldAccept(2));
  EXPECT_FALSE(log->WouldAccept(3));
  EXPECT_EQ(log->SetMaxLevel(6), -1);
  EXPECT_EQ(log->SetMaxLevel(-1), -1);
  EXPECT_TRUE(log->WouldAccept(2));
  EXPECT_FALSE(log->WouldAccept(3));
  EXPECT_EQ(log->SetMaxLevel(0), 0);
  EXPECT_FALSE(log->WouldAccept(1));
}

TEST_F(FrontEnd, EmptyOrMissingDataIsNotQueued) {
  log->EnableOutputs(false, true, false, false);
  EXPECT_EQ(Queued([&] {
              log->LogData(2, kBytes, 0, 31);
              log->LogData(2, kBytes, -1, 31);
              log->LogData(2, nullptr, 3, 31);
            }),
            0);
}

TEST_F(FrontEnd, TextIsCopiedUpToAnEmbeddedNul) {
  log->EnableOutputs(true, false, false, false);
  char text[] = "before\0after";
  log->LogText(1, text, 9);
  text[0] = 'X';  // the entry holds its own copy
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
  const auto lines = SplitLines(TextLog());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(logtest::MaskTimes(lines[1]), "hh:mm:ss,mmm | L:1 | S:009 | before");
}

TEST_F(FrontEnd, DataFormatIgnoresUnknownModes) {
  log->EnableOutputs(false, true, false, false);
  const unsigned char byte = 10;
  for (int mode : {1, 3, -1}) log->SetDataFormat(mode);
  log->LogData(1, &byte, 1, 31);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));  // rendered in the format of the moment it is written
  log->SetDataFormat(2);
  log->LogData(1, &byte, 1, 31);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
  const std::string data = ReadWholeFile(dir.File("debug_log.bin"));
  EXPECT_NE(data.find("Length:1\n0A \n"), std::string::npos) << data;
  EXPECT_NE(data.find("Length:1\n010 "), std::string::npos) << data;
}

TEST_F(FrontEnd, SetDirectoryRefusesShortPathsAndOpenLogFiles) {
  logtest::TempDir other;
  EXPECT_EQ(log->SetDirectory("ab"), -2);
  EXPECT_EQ(log->SetDirectory("/ab"), 0);

  log->EnableOutputs(false, false, true, true);  // mirrors do not hold the directory
  EXPECT_EQ(log->SetDirectory(other.path()), 0);

  log->EnableOutputs(true, false, false, false);
  EXPECT_EQ(log->SetDirectory(dir.path()), -1);
  log->LogText(1, "where", 9);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
  EXPECT_NE(ReadWholeFile(other.File("debug_log.txt")).find("where"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.File("debug_log.txt")));
}

TEST_F(FrontEnd, GetOutputsReportsTheSwitches) {
  bool outputs[4] = {true, true, true, true};
  ASSERT_EQ(log->GetOutputs(outputs[0], outputs[1], outputs[2], outputs[3]), 0);
  EXPECT_FALSE(outputs[0] || outputs[1] || outputs[2] || outputs[3]);
  log->EnableOutputs(true, false, false, true);
  ASSERT_EQ(log->GetOutputs(outputs[0], outputs[1], outputs[2], outputs[3]), 0);
  EXPECT_TRUE(outputs[0]);
  EXPECT_FALSE(outputs[1]);
  EXPECT_FALSE(outputs[2]);
  EXPECT_TRUE(outputs[3]);
}

TEST_F(FrontEnd, EntriesFromSeveralThreadsKeepEachThreadsOrder) {
  log->EnableOutputs(true, false, false, false);
  constexpr int kThreads = 4;
  constexpr int kEntries = 2000;
  std::vector<std::thread> threads;
  // Each thread names itself as the ports of a fixture do; its lines
  // carry its own name, never another's.
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string tag = "COM" + std::to_string(t);
      for (int i = 0; i < kEntries; ++i) {
        log->LogText(1, ("T" + std::to_string(t) + " " + std::to_string(i)).c_str(), t, tag);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));

  int next[kThreads] = {};
  for (const std::string& text : SplitLines(TextLog())) {
    int thread = -1, index = -1;
    const std::size_t at = text.find(" | T");
    if (at == std::string::npos || std::sscanf(text.c_str() + at, " | T%d %d", &thread, &index) != 2) continue;
    ASSERT_TRUE(thread >= 0 && thread < kThreads) << text;
    ASSERT_NE(text.find(" | COM" + std::to_string(thread) + " | T"), std::string::npos) << text;
    ASSERT_EQ(index, next[thread]) << "thread " << thread;
    ++next[thread];
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kEntries);
}

TEST_F(FrontEnd, AllOutputsOffDiscardsWhatIsQueued) {
  log->EnableOutputs(true, false, true, false);
  DebugLogProbe::PauseWorker(*log);
  for (int i = 0; i < 100; ++i) log->LogText(1, "discarded", 9);
  ASSERT_EQ(DebugLogProbe::QueueCount(*log), 100);
  log->EnableOutputs(false, false, false, false);
  EXPECT_EQ(DebugLogProbe::QueueCount(*log), 0);

  // Switching on again brings none of them back.
  log->EnableOutputs(true, false, false, false);
  DebugLogProbe::ResumeWorker(*log);
  log->LogText(1, "kept", 9);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
  EXPECT_EQ(TextLog().find("discarded"), std::string::npos);
  EXPECT_NE(TextLog().find("kept"), std::string::npos);
}

// True when `text` is exactly one exception record, ending in an empty line.
bool IsOneExceptionRecord(const std::string& text) {
  long long clock = -1;
  unsigned long long worker = 0, entry = 0;
  int end = -1;
  std::sscanf(text.c_str(), "(%lld) C_Debug_Thread::Run() - Daten nicht plausibel (this 0x%llX | Adr. 0x%llX)!%n",
              &clock, &worker, &entry, &end);
  return end > 0 && clock >= 0 && worker != 0 && entry != 0 && text.substr(static_cast<std::size_t>(end)) == "\n\n";
}

TEST_F(FrontEnd, EntryWithImpossibleTimeGoesOnlyToTheExceptionFile) {
  // Written whatever the switches say.
  DebugLogProbe::QueueDamagedEntry(*log);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
  EXPECT_TRUE(IsOneExceptionRecord(ReadWholeFile(dir.File("_exception.txt"))));

  log->EnableOutputs(true, true, false, false);
  DebugLogProbe::QueueDamagedEntry(*log);
  log->LogText(1, "fine", 9);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
  const std::string exceptions = ReadWholeFile(dir.File("_exception.txt"));
  ASSERT_EQ(SplitLines(exceptions).size(), 4u) << exceptions;
  EXPECT_EQ(TextLog().find("damaged"), std::string::npos);
  EXPECT_NE(TextLog().find("fine"), std::string::npos);
}

TEST(DebugEnvironment, SwitchesAllFourOutputsOnOnlyWhenSetToOne) {
  logtest::TempDir dir;
  for (const char* value : {"0", "yes", "1"}) {
    SCOPED_TRACE(value);
    auto log = logtest::MakeLog(dir);
    logtest::ScopedEnv debug("VELTRONA_DEBUG", value);
    const bool on = std::string(value) == "1";
    EXPECT_EQ(ApplyDebugEnvironment(*log), on);
    bool outputs[4] = {};
    ASSERT_EQ(log->GetOutputs(outputs[0], outputs[1], outputs[2], outputs[3]), 0);
    for (bool output : outputs) EXPECT_EQ(output, on);
  }
}

}  // namespace
