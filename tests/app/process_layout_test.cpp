// What the command line loads, and how it starts the window: a program of
// its own at the same place relative to veltrona, started in its place.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "run_veltrona.h"
#include "tests/support/simulated_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_file.h"

namespace {

TEST(ProcessLayout, AnUnattendedUpdateLoadsNoGuiLibrary) {
  test_support::SimulatedDevice device({.silentHandshake = true});
  ASSERT_TRUE(device.Ready());
  const std::string file = test_support::WriteTextFile(device.PortMap().Folder() + "/update.enc", "0003AABBCC");
  bool asking = false;
  std::string maps;
  const VeltronaRun run = RunProgram(
      VELTRONA_BINARY, {"/C:" + std::to_string(device.PortNumber()), "/B:115200", "/F:" + file, "/T:1"},
      {.whileRunning = [&](pid_t pid) {
        // Asking the bootloader: everything the update needs is loaded by now.
        asking = device.WaitUntil([&] { return device.Sim().HandshakeRequestsSeen() > 0; });
        maps = test_support::ReadTextFile("/proc/" + std::to_string(pid) + "/maps");
      }});
  ASSERT_TRUE(asking);
  EXPECT_NE(maps.find("libstdc++"), std::string::npos) << "the map of a running veltrona:\n" << maps;
  EXPECT_EQ(maps.find("libQt"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("libGL"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("libX11"), std::string::npos) << maps;
  EXPECT_EQ(run.status, 254) << "no answer: -2";
}

// A copy of veltrona in bin/ of a private tree, and in its place for the
// window a script that reports what it was given.
class WindowStart : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(tree_.File("bin"));
    std::filesystem::copy_file(VELTRONA_BINARY, veltrona_);
    std::filesystem::create_directories(std::filesystem::path(window_).parent_path());
  }
  void WriteWindow(const std::string& script, mode_t mode) {
    test_support::WriteTextFile(window_, script);
    ASSERT_EQ(chmod(window_.c_str(), mode), 0);
  }

  test_support::TempDir tree_;
  const std::string veltrona_ = tree_.File("bin/veltrona");
  const std::string window_ = tree_.File("bin/" VELTRONA_WINDOW_DIR_FROM_BIN "/veltrona");
};

TEST_F(WindowStart, TheWindowRunsInPlaceAndItsStatusIsTheExitStatus) {
  unsetenv("VELTRONA_LOG_DIR");
  WriteWindow("#!/bin/sh\necho \"window $# $VELTRONA_LOG_DIR\"\nexit 7\n", 0755);
  for (const std::vector<std::string>& blankLine : {std::vector<std::string>{}, {" "}}) {
    VeltronaRun run = RunProgram(veltrona_, blankLine);
    EXPECT_EQ(run.status, 7) << run.standardError;
    // Its log stays in veltrona's folder, not the window's.
    EXPECT_EQ(run.standardOutput, "window " + std::to_string(blankLine.size()) + " " + tree_.File("bin") + "\n");
  }
  // Any other command line never starts it.
  EXPECT_EQ(RunProgram(veltrona_, {"--version"}).standardOutput, "veltrona " VELTRONA_VERSION "\n");
}

TEST_F(WindowStart, AWindowThatCannotStartIsAFailure) {
  struct Row {
    const char* name;
    const char* script;  // nullptr: no window program at all
    const char* cause;
  };
  const Row rows[] = {
      {"not installed", nullptr, "No such file or directory"},
      {"not executable", "#!/bin/sh\nexit 0\n", "Permission denied"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(window_);
    if (row.script != nullptr) WriteWindow(row.script, 0644);
    VeltronaRun run = RunProgram(veltrona_, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.standardError.find(row.cause), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("give options for an unattended update"), std::string::npos);
    EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << "one line";
  }
}

}  // namespace
