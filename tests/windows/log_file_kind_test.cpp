// Only a file on a disk is a log file on Windows: a named pipe or a device
// is refused at once, never waited on.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "debuglog/log_file.h"
#include "log_test_support.h"

namespace {

TEST(LogFileKind, OnlyAFileOnADiskIsALog) {
  const std::string pipeName = "\\\\.\\pipe\\veltrona-log-" + std::to_string(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096,
                                 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  logtest::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string folder = dir.File("folder");
  std::filesystem::create_directory(folder);
  const std::string file = dir.File("debug_log.txt");

  const struct {
    const char* name;
    std::string path;
    bool isLog;
  } cases[] = {
      {"a file", file, true},
      {"a named pipe", pipeName, false},
      {"the null device", "NUL", false},
      {"a folder", folder, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogFile log;
    EXPECT_EQ(log.Open(c.path), c.isLog);
  }
  CloseHandle(pipe);
}

}  // namespace
