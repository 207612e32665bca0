// veltrona-sim as scripts use it: the exit code tells whether the tool
// delivered the whole update, and --com makes it reachable by port number.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <iterator>

#include "tests/support/port_map.h"
#include "tests/support/pty_client.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_file.h"
#include "tools/sim/hex_bytes.h"

namespace {

using sim::Bytes;
using test_support::Frame;
using test_support::PtyClient;
using test_support::SimProcess;
using test_support::TempDir;

// What the test plays as the tool before it closes the port.
enum class ToolRun {
  kNothing,        // never opens the port
  kHandshakeOnly,  // handshake, no frame
  kSendFrames,     // handshake, then every frame until it is accepted
  kSendFramesAndStay,  // the same, then holds the port open until the device gives up
};

// Plays the tool: handshake, then each frame resent until the device takes
// it (at most four sends, as the tool does).
// `whileOpen` runs before the tool closes the port.
void PlayTool(const std::string& path, ToolRun run, const std::vector<Bytes>& frames,
              const std::function<void()>& whileOpen = {}) {
  if (run == ToolRun::kNothing) return;
  PtyClient client;
  ASSERT_EQ(client.Open(path), 0);
  ASSERT_TRUE(client.Write({0xF0}));
  ASSERT_EQ(client.Read(5).size(), 5u);
  ASSERT_TRUE(client.Write({0xF1}));
  if (run == ToolRun::kHandshakeOnly) return;
  for (const Bytes& frame : frames) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      ASSERT_TRUE(client.Write(frame));
      Bytes response = client.Read(1);
      ASSERT_EQ(response.size(), 1u);
      if (response[0] == 0x11 || response[0] == 0x33) break;
    }
  }
  if (whileOpen) whileOpen();
}

std::string ReadBinary(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SimExecutable, ExitCodeTellsWhetherTheExpectedImageArrived) {
  TempDir dir;
  const std::vector<Bytes> frames{Frame({0xAA, 0xBB}), Frame({}), Frame(test_support::Payload(40, 3))};
  Bytes image;
  for (const Bytes& f : frames) image.insert(image.end(), f.begin(), f.end());
  const std::string update = test_support::WriteUpdateFile(dir.File("update.enc"), image);
  Bytes other = image;
  other.back() ^= 0x01;
  const std::string otherUpdate = test_support::WriteUpdateFile(dir.File("other.enc"), other);
  const std::string size = std::to_string(image.size());
  const std::string longer = std::to_string(image.size() + 1);

  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    ToolRun run;
    int exitCode;
    const char* stderrText;
  };
  const Case cases[] = {
      {"byte count reached", {"--expect-bytes", size}, ToolRun::kSendFrames, 0, "received the expected"},
      {"file matched despite retries", {"--expect-file", update, "--script", "22,11,55,11"}, ToolRun::kSendFrames, 0, "expected image"},
      {"no expectation, one frame taken", {}, ToolRun::kSendFrames, 0, "received"},
      {"file differs", {"--expect-file", otherUpdate}, ToolRun::kSendFrames, 3, "differs from the expected file at byte"},
      {"more than expected", {"--expect-bytes", "3"}, ToolRun::kSendFrames, 3, "more than the expected"},
      {"tool went away early", {"--expect-bytes", longer}, ToolRun::kSendFrames, 4, "closed the port before"},
      {"no expectation, handshake only", {}, ToolRun::kHandshakeOnly, 4, "no frame was accepted"},
      {"nobody came", {"--timeout", "1"}, ToolRun::kNothing, 5, "no complete update within 1 s"},
      {"no expectation, tool still at it when time ran out", {"--timeout", "2"}, ToolRun::kSendFramesAndStay, 5,
       "no complete update within 2 s"},
      // This bare tool keeps none of the pauses.
      {"pauses too short", {"--expect-bytes", size, "--check-timing"}, ToolRun::kSendFrames, 8,
       "timing violation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess process;
    std::vector<std::string> arguments = c.arguments;
    if (c.run == ToolRun::kSendFrames || c.run == ToolRun::kHandshakeOnly) {
      arguments.insert(arguments.end(), {"--timeout", "30"});
    }
    ASSERT_TRUE(process.Start(arguments)) << process.Stderr();
    std::optional<int> exitCode;
    PlayTool(process.SlavePath(), c.run, frames, [&] {
      if (c.run == ToolRun::kSendFramesAndStay) exitCode = process.WaitForExit();
    });
    if (!exitCode) exitCode = process.WaitForExit();
    ASSERT_TRUE(exitCode) << "still running; stderr: " << process.Stderr();
    EXPECT_EQ(*exitCode, c.exitCode) << process.Stderr();
    EXPECT_NE(process.Stderr().find(c.stderrText), std::string::npos) << process.Stderr();
  }
}

TEST(SimExecutable, WritesTheAcceptedFramesAsImageAndLogsTheBytes) {
  TempDir dir;
  const std::vector<Bytes> frames{Frame({0x01, 0x02}), Frame({0x03})};
  SimProcess process;
  ASSERT_TRUE(process.Start({"--script", "22,11,33", "--image-out", dir.File("image.bin"), "--log"}));
  PlayTool(process.SlavePath(), ToolRun::kSendFrames, frames);
  ASSERT_EQ(process.WaitForExit(), 0) << process.Stderr();
  EXPECT_EQ(ReadBinary(dir.File("image.bin")), std::string("\x00\x02\x01\x02\x00\x01\x03", 7));
  for (const char* line : {"tool -> sim  F0", "sim -> tool  FE 01 00 01 FF", "frame 0 (L=2) refused", "sim -> tool  22",
                           "frame 1 (L=2) accepted", "tool closed the port"}) {
    EXPECT_NE(process.Stderr().find(line), std::string::npos) << line;
  }
}

TEST(SimExecutable, RefusesABadCommandLineWithAReason) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--com", "65"}, "--com: expected a number from 1 to 64"},
      {{"--script", "11,,22"}, "--script: response step 2"},
      {{"--answer", "FE 1FF"}, "--answer"},
      {{"--timeout"}, "--timeout needs a value"},
      {{"--expect-bytes", "4", "--expect-file", "x.enc"}, "exclude each other"},
  };
  for (const auto& [arguments, reason] : cases) {
    SimProcess process;
    ASSERT_TRUE(process.Start(arguments, /*expectPath=*/false));
    EXPECT_EQ(process.WaitForExit(), 1) << arguments[0];
    EXPECT_NE(process.Stderr().find(reason), std::string::npos) << process.Stderr();
    EXPECT_TRUE(process.Stdout().empty());
  }
  SimProcess missingFile;
  ASSERT_TRUE(missingFile.Start({"--expect-file", "/nonexistent/update.enc"}, false));
  EXPECT_EQ(missingFile.WaitForExit(), 2);
  EXPECT_NE(missingFile.Stderr().find("cannot read /nonexistent/update.enc"), std::string::npos);
}

TEST(SimExecutable, HelpExplainsTheOptions) {
  SimProcess process;
  ASSERT_TRUE(process.Start({"--help"}, false));
  EXPECT_EQ(process.WaitForExit(), 0);
  for (const char* option : {"--com", "--power-cycle", "--answer", "--script", "--expect-file", "--pace", "Examples"}) {
    EXPECT_NE(process.Stdout().find(option), std::string::npos) << option;
  }
}

std::string LinkTarget(const std::string& link) {
  char target[PATH_MAX] = {};
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

TEST(SimExecutable, ComLinkPointsAtThePortWhileTheSimulatorRuns) {
  test_support::ScopedPortMap portMap;  // the child inherits VELTRONA_PORTS
  TempDir explicitFolder;
  const std::string nestedFolder = explicitFolder.File("new/ports");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string link;
  };
  const Case cases[] = {
      {"map folder from the environment", {"--com", "9"}, portMap.LinkPath(9)},
      {"folder given and created", {"--com", "12", "--port-map", nestedFolder}, nestedFolder + "/com12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess process;
    ASSERT_TRUE(process.Start(c.arguments)) << process.Stderr();
    EXPECT_EQ(LinkTarget(c.link), process.SlavePath());
    // The tool reaches the device through the link.
    PlayTool(c.link, ToolRun::kSendFrames, {Frame({0x01})});
    ASSERT_EQ(process.WaitForExit(), 0) << process.Stderr();
    EXPECT_FALSE(Exists(c.link));
  }
}

TEST(SimExecutable, StaleLinkIsReplacedAndASignalStillRemovesIt) {
  test_support::ScopedPortMap portMap;
  ASSERT_TRUE(portMap.Map(3, "/dev/null"));
  SimProcess process;
  ASSERT_TRUE(process.Start({"--com", "3"})) << process.Stderr();
  EXPECT_EQ(LinkTarget(portMap.LinkPath(3)), process.SlavePath());
  process.Signal(SIGTERM);
  EXPECT_EQ(process.WaitForExit(), 6);
  EXPECT_NE(process.Stderr().find("interrupted"), std::string::npos) << process.Stderr();
  EXPECT_FALSE(Exists(portMap.LinkPath(3)));
}

}  // namespace
