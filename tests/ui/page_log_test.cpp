// The COM Port page's logic against the real diagnostic log: the "Debug" box
// and the log's four outputs, and the page's own lines in the text log file
// during real updates against the simulated bootloader (COM7 on a
// pseudo-terminal), on the in-memory face.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "debuglog/debug_log.h"
#include "debuglog/debug_log_probe.h"
#include "tests/ui/memory/device_and_file.h"
#include "tests/ui/memory/open_window.h"

namespace {

using namespace memory_face;
using Strings = std::vector<std::string>;

constexpr int kSimPort = 7;
const std::string kTwoFrames = "0003AABBCC0002DDEE";

struct Outputs {
  bool textFile = false, dataFile = false, textSocket = false, dataSocket = false;
  bool operator==(const Outputs&) const = default;
};

// Every time stamp at the start of a line ("07:05:09,045") masked, so a
// log's text can be compared whole.
std::string MaskTimes(const std::string& text) {
  static const std::regex stamp(R"((^|\n)\d\d:\d\d:\d\d,\d\d\d \| )");
  return std::regex_replace(text, stamp, "$1hh:mm:ss,mmm | ");
}

Strings Lines(const std::string& text) {
  Strings lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The page's entries (source 9), each with its time stamp masked. An entry
// whose text holds a line feed runs on over the next line of the file.
Strings PageEntries(const std::string& logText) {
  Strings entries;
  bool inPageEntry = false;
  for (const std::string& line : Lines(MaskTimes(logText))) {
    if (line.rfind("hh:mm:ss,mmm | ", 0) == 0) {
      inPageEntry = line.find(" | S:009 | ") != std::string::npos;
      if (inPageEntry) entries.push_back(line);
    } else if (inPageEntry) {
      entries.back() += "\n" + line;
    }
  }
  return entries;
}

std::string PageLine(const std::string& text) { return "hh:mm:ss,mmm | L:4 | S:009 | " + text; }

// Declared before the log: its mirrors then listen on ports the system
// picks, never on 23 and 24 (the log reads the ports when it is created).
struct LogMirrorsOnFreePorts {
  LogMirrorsOnFreePorts() {
    setenv("VELTRONA_LOG_TEXT_PORT", "0", 1);
    setenv("VELTRONA_LOG_DATA_PORT", "0", 1);
  }
};

class PageLogTest : public ::testing::Test, protected DeviceAndFile {
 protected:
  PageLogTest() : DeviceAndFile(kSimPort) {
    EXPECT_EQ(log.SetDirectory(dir.Path()), 0);
    EXPECT_EQ(log.SetMaxLevel(5), 0);
  }
  ~PageLogTest() override {
    window.reset();
    device.reset();
    log.EnableOutputs(false, false, false, false);
  }

  void OpenWindowOnSimPort() {
    pumping.reset();
    window.reset();
    window.emplace(log, std::vector<unsigned>{kSimPort});
    pumping.emplace(window->face);
  }
  MemoryWindow& Main() { return window->Main(); }
  MemoryWindow& Com() { return window->Com(); }
  void ShowTab(int index) { ASSERT_TRUE(Main().PickTab(kTabs, index)); }

  Outputs CurrentOutputs() {
    Outputs o;
    EXPECT_EQ(log.GetOutputs(o.textFile, o.dataFile, o.textSocket, o.dataSocket), 0);
    return o;
  }
  std::string LogFile(const char* name) const { return dir.Path() + "/" + name; }
  std::string ReadLogFile(const char* name) {
    EXPECT_TRUE(DebugLogProbe::WaitUntilWritten(log)) << "the log worker did not catch up";
    std::ifstream file(LogFile(name), std::ios::binary);
    if (!file) return "<no file>";
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Only the text log file, started afresh for one case.
  void LogToTextFileOnly() {
    log.EnableOutputs(false, false, false, false);
    std::remove(LogFile("debug_log.txt").c_str());
    log.EnableOutputs(true, false, false, false);
  }

  bool Program(const std::string& baud, const std::string& file) { return window->Program(kSimPort, baud, file); }

  LogMirrorsOnFreePorts freePorts;
  C_Debug_Log log;
  std::optional<OpenWindow> window{std::in_place, log, std::vector<unsigned>{kSimPort}};
  std::optional<MemoryFace::Pumping> pumping{std::in_place, window->face};
};

// Outputs switched on before the window opens (VELTRONA_DEBUG at start-up)
// show in the box from the first look at the page.
TEST_F(PageLogTest, DebugBoxShowsOutputsOnAtStartUp) {
  EXPECT_FALSE(Com().IsChecked(kDebug));
  log.EnableOutputs(true, true, true, true);
  OpenWindowOnSimPort();
  EXPECT_TRUE(Com().IsChecked(kDebug));
}

TEST_F(PageLogTest, DebugBoxFollowsTheTextFileWhenThePageIsShown) {
  const Outputs cases[] = {
      {false, false, false, false},
      {true, false, false, false},
      {false, true, true, true},
      {true, true, true, true},
  };
  for (const Outputs& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.textFile << c.dataFile << c.textSocket << c.dataSocket);
    Com().SetChecked(kDebug, !c.textFile);
    log.EnableOutputs(c.textFile, c.dataFile, c.textSocket, c.dataSocket);
    ShowTab(1);
    EXPECT_EQ(Com().IsChecked(kDebug), !c.textFile) << "hiding the page does not ask the log";
    ShowTab(0);
    EXPECT_EQ(Com().IsChecked(kDebug), c.textFile);
    EXPECT_FALSE(Com().IsShown(kDebug)) << "showing the page leaves the box hidden";
    EXPECT_EQ(CurrentOutputs(), c);
  }
}

TEST_F(PageLogTest, DebugBoxSwitchesAllFourOutputsAtOnce) {
  EXPECT_FALSE(Com().Click(kDebug)) << "hidden until Ctrl+Shift+D";
  ASSERT_TRUE(Com().PressShortcut('D'));
  ASSERT_TRUE(Com().Reachable(kDebug));

  ASSERT_TRUE(Com().Click(kDebug));
  EXPECT_TRUE(Com().IsChecked(kDebug));
  EXPECT_EQ(CurrentOutputs(), (Outputs{true, true, true, true}));
  for (bool textMirror : {true, false}) {
    ASSERT_TRUE(DebugLogProbe::WaitForMirrorState(log, textMirror, 1));
    std::uint16_t port = DebugLogProbe::MirrorPort(log, textMirror);
    EXPECT_TRUE(port != 0 && port != 23 && port != 24) << "the mirrors listen where the test told them";
  }
  // One call opens each file once: each holds the single line feed of its
  // opening and nothing else.
  EXPECT_EQ(ReadLogFile("debug_log.txt"), "\n");
  EXPECT_EQ(ReadLogFile("debug_log.bin"), "\n");

  ASSERT_TRUE(Com().Click(kDebug));
  EXPECT_FALSE(Com().IsChecked(kDebug));
  EXPECT_EQ(CurrentOutputs(), Outputs{});

  // Back on through the box, and the page shown again keeps it on.
  ASSERT_TRUE(Com().Click(kDebug));
  ShowTab(1);
  ShowTab(0);
  EXPECT_TRUE(Com().IsChecked(kDebug));
  EXPECT_EQ(CurrentOutputs(), (Outputs{true, true, true, true}));
}

// A whole successful update, read back from the text log file: the page's
// lines between the link's, in the order the steps run.
TEST_F(PageLogTest, SuccessfulUpdateLogsEachStepInOrder) {
  StartSim({.major = 1, .minor = 5, .deviceId = 1});
  LogToTextFileOnly();
  std::string update = UpdateFile(kTwoFrames);
  ASSERT_TRUE(Program("115200", update));
  EXPECT_EQ(window->face.BoxTexts(), Strings({"Programming successful"}));

  const Strings expected = {
      "",
      "hh:mm:ss,mmm | L:4 | S:030 | COM_Open(COM7, 115200)",
      PageLine("OnButton_Program() - waiting for BootLoader"),
      "hh:mm:ss,mmm | L:4 | S:030 | COM_SynchroniseBootloader()",
      "hh:mm:ss,mmm | L:2 | S:020 | ~COM_SynchroniseBootloader()",
      PageLine("OnButton_Program() - send update"),
      "hh:mm:ss,mmm | L:4 | S:030 | COM_UpdateAVR(" + update + ")",
      "hh:mm:ss,mmm | L:4 | S:030 | COM_UpdateAVR() - send frame 0 (0, 0x0003)",
      "hh:mm:ss,mmm | L:4 | S:030 | COM_UpdateAVR() - send frame 1 (5, 0x0002)",
      "hh:mm:ss,mmm | L:4 | S:030 | ~COM_UpdateAVR() - done",
      PageLine("~OnButton_Program() - finished (Programming successful)"),
  };
  std::string text = MaskTimes(ReadLogFile("debug_log.txt"));
  EXPECT_EQ(Lines(text), expected);
  EXPECT_EQ(text.back(), '\n');
}

// The page's own lines for each way a press ends.
TEST_F(PageLogTest, PageLinesForEachOutcome) {
  const std::string waiting = PageLine("OnButton_Program() - waiting for BootLoader");
  const std::string sending = PageLine("OnButton_Program() - send update");
  auto finished = [](const std::string& message) { return PageLine("~OnButton_Program() - finished (" + message + ")"); };
  const struct {
    const char* name;
    const char* script;
    std::string file;
    Strings lines;
  } cases[] = {
      {"accepted after a resend", "22,11,11", kTwoFrames, {waiting, sending, finished("Programming successful")}},
      {"bootloader hanging", "FE", kTwoFrames, {waiting, sending, finished("Error: BootLoader is hanging!")}},
      {"too many errors", "22,22,22,22", kTwoFrames,
       {waiting, sending, finished("Error: No or wrong response from target device!")}},
      {"not a valid device", "11,33", kTwoFrames, {waiting, sending, finished("Error: this is not a valid device!")}},
      {"format error", "", "0200AA", {waiting, sending, finished("Error: Format error in update file!")}},
      // No closing line on this way out.
      {"one-byte file", "", "A", {waiting, sending}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->face.boxes.clear();
    StartSim({.responseScript = c.script});
    LogToTextFileOnly();
    ASSERT_TRUE(Program("115200", UpdateFile(c.file)));
    EXPECT_EQ(window->face.boxes.size(), 1u);
    EXPECT_EQ(PageEntries(ReadLogFile("debug_log.txt")), c.lines);
  }
}

// A device that goes away mid-transfer: the closing line carries the
// message the user reads.
TEST_F(PageLogTest, DeviceGoneMidTransferLogsTheMessage) {
  StartSim({.responseScript = "d1000:11"});
  LogToTextFileOnly();
  bool unplugged = false;
  window->face.onPump = [&] {
    if (unplugged || !device || device->Sim().ReceivedFrames().empty()) return;
    unplugged = true;
    device.reset();
  };
  ASSERT_TRUE(Program("115200", UpdateFile(kTwoFrames)));
  EXPECT_TRUE(unplugged);
  // The link cannot ask a vanished port for its input queue: -8.
  EXPECT_EQ(window->face.BoxTexts(), Strings({"Error: connection to the device lost!"}));
  Strings entries = PageEntries(ReadLogFile("debug_log.txt"));
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back(), PageLine("~OnButton_Program() - finished (Error: connection to the device lost!)"));
}

TEST_F(PageLogTest, CancelDuringTheWaitLogsOnlyTheWait) {
  auto& sim = StartSim({.silentHandshake = true});
  LogToTextFileOnly();
  bool clicked = false;
  window->face.onPump = [&] {
    MemoryWindow* message = window->StateMessage();
    if (!message || clicked || sim.HandshakeRequestsSeen() < 2) return;
    clicked = message->Click(2);
  };
  ASSERT_TRUE(Program("115200", UpdateFile(kTwoFrames)));
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(window->face.boxes.empty());
  EXPECT_EQ(PageEntries(ReadLogFile("debug_log.txt")), Strings({PageLine("OnButton_Program() - waiting for BootLoader")}));
}

// Istrel's wake-up bytes go out after the open and before the waiting line.
TEST_F(PageLogTest, IstrelWakeUpComesBetweenTheOpenAndTheWaitingLine) {
  StartSim({});
  LogToTextFileOnly();
  Com().SelectListItem(kDeviceType, 1);
  ASSERT_TRUE(Program("115200", UpdateFile(kTwoFrames)));
  EXPECT_EQ(window->face.BoxTexts(), Strings({"Programming successful"}));
  Strings lines = Lines(MaskTimes(ReadLogFile("debug_log.txt")));
  auto index = [&](const std::string& line) {
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
  };
  int open = index("hh:mm:ss,mmm | L:4 | S:030 | COM_Open(COM7, 115200)");
  int wakeUp = index("hh:mm:ss,mmm | L:4 | S:030 | COM_SendBuffer()");
  int sent = index("hh:mm:ss,mmm | L:4 | S:030 | ~COM_SendBuffer()");
  int waiting = index(PageLine("OnButton_Program() - waiting for BootLoader"));
  EXPECT_TRUE(open >= 0 && wakeUp > open && sent > wakeUp && waiting > sent);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "hh:mm:ss,mmm | L:4 | S:030 | COM_SendBuffer()"), 1);
}

}  // namespace
