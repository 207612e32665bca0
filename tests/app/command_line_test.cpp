#include <chrono>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/batch_update.h"
#include "app/command_line.h"
#include "app/terminal_progress.h"
#include "captured_stream.h"

namespace {

TEST(CommandLine, JoinsArgumentsAndDropsLeadingBlanks) {
  const char* none[] = {"veltrona"};
  EXPECT_EQ(CommandLineText(1, none), "");
  const char* blanks[] = {"veltrona", "", "  "};
  EXPECT_EQ(CommandLineText(3, blanks), "") << "only blanks opens the window";
  const char* options[] = {"veltrona", "/C:3", "/F:a b.enc"};
  EXPECT_EQ(CommandLineText(3, options), "/C:3 /F:a b.enc");
}

TEST(CommandLine, ParsesOptionsLikeTheDeviceToolAlwaysHas) {
  const struct {
    const char* text;
    int port, baud;
    const char* file;
    int timeout;
  } cases[] = {
      {"/C:3 /B:115200 /F:D:\\fw\\update.enc /T:60", 3, 115200, "D:\\fw\\update.enc", 60},
      {"x", 1, 38400, "", 0},                                      // defaults
      {"/c:4 /b:9600 /f:/tmp/u.enc /t:5", 4, 9600, "/tmp/u.enc", 5},  // either case
      {"/C:3   /C:7", 7, 38400, "", 0},                            // runs of spaces; the last one wins
      {"/C:COM3", 0, 38400, "", 0},                                // a name is no number
      {"/B:12ab /T:-5", 1, 12, "", -5},                            // atoi: leading digits, sign
      {"/T:", 1, 38400, "", 0},                                    // empty value
      {"/ /C /X:1 -C:2 /Cx3", 1, 38400, "", 0},                    // not options: skipped
      {"/F:\"/tmp/my file.enc\"", 1, 38400, "\"/tmp/my", 0},      // quotes stay, a space cuts
      {"/F:/tmp/a\tb.enc", 1, 38400, "/tmp/a\tb.enc", 0},          // a tab is an ordinary character
      {"/C:99999999999", INT_MAX, 38400, "", 0},                   // no wrap-around into a valid port
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    BatchParameters p = ParseCommandLine(c.text);
    EXPECT_EQ(p.port, c.port);
    EXPECT_EQ(p.baud, c.baud);
    EXPECT_EQ(p.file, c.file);
    EXPECT_EQ(p.timeout, c.timeout);
  }
}

TEST(CommandLine, ReportTakesTheTokenAfterItAsItsFile) {
  const struct {
    const char* text;
    std::optional<std::string> report;
    int port;
  } cases[] = {
      {"/C:3 --report line4.jsonl /F:fw.enc", "line4.jsonl", 3},
      {"--report /C:3", "/C:3", 1},  // the token after it is the file, whatever it looks like
      {"/C:3 --report", "", 3},      // no file: the run refuses to start
      {"/C:3 --report=r.jsonl", std::nullopt, 3},  // another token, skipped as always
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    BatchParameters p = ParseCommandLine(c.text);
    EXPECT_EQ(p.reportPath, c.report);
    EXPECT_EQ(p.port, c.port);
  }
}

TEST(BatchUpdate, MapsTransferResultsToExitCodes) {
  const struct {
    int transfer;
    bool notValid;
    int exit;
  } cases[] = {
      {0, false, 0},    {0, true, -9},     {-99, false, -99}, {-99, true, -99}, {-10, true, -8},
      {-9, false, -8},  {-7, true, -7},    {-6, false, -6},   {-3, true, -6},   {-5, false, -5},
      {-2, true, -5},   {-1, false, -10},  {-4, false, -10},  {-8, false, -10}, {-8, true, -9},
      {-42, false, -10}, {-1, true, -9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapTransferResult(c.transfer, c.notValid), c.exit) << c.transfer << (c.notValid ? " flag set" : "");
  }
}

TEST(BatchUpdate, WaitsForTheBootloaderAsLongAsTheCommandLineSays) {
  const struct {
    const char* commandLine;
    int seconds;
  } cases[] = {
      {"/C:3 /F:update.enc", 300},        // no /T: the longest wait
      {"/T:0", 300},   {"/T:301", 300}, {"/T:300", 300}, {"/T:1", 1},
      {"/T:-1", -1},   // already over: exactly one attempt
      {"/T:x", 300},   // no number is 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HandshakeWaitingTime(ParseCommandLine(c.commandLine).timeout), std::chrono::seconds(c.seconds))
        << c.commandLine;
  }
}

// What a run's observer wrote, on a terminal or not.
template <class Steps>
std::string Written(bool terminal, Steps steps) {
  CapturedStream out;
  if (!out.File()) return "no temporary file";
  {
    TerminalProgress progress(out.File(), terminal);
    steps(progress);
  }
  return out.Text();
}

TEST(TerminalProgress, KeepsOneLineThatItEndsWhenDone) {
  const std::string text = Written(true, [](TerminalProgress& progress) {
    progress.WaitingForBootloader(10);
    progress.WaitingForBootloader(10);  // unchanged: not written again
    progress.WaitingForBootloader(9);
    progress.Transferring(55);
    progress.Finished();
    progress.Finished();  // nothing more
  });
  EXPECT_EQ(text,
            "\rSwitch the device off and on: waiting for the bootloader, 10 s left\033[K"
            "\rSwitch the device off and on: waiting for the bootloader, 9 s left\033[K"
            "\rProgramming: 55 %\033[K\n");
}

TEST(TerminalProgress, AVanishedPortGetsALineOfItsOwnAlsoWithoutATerminal) {
  auto vanishAndComeBack = [](TerminalProgress& progress) {
    progress.WaitingForBootloader(60);
    progress.PortVanished("COM5 (/dev/ttyUSB0)", 59);
    progress.WaitingForBootloader(59);
    progress.WaitingForBootloader(58);
    progress.PortBack();
    progress.WaitingForBootloader(57);
    progress.Finished();
  };
  EXPECT_EQ(Written(true, vanishAndComeBack),
            "\rSwitch the device off and on: waiting for the bootloader, 60 s left\033[K"
            "\r\033[K"
            "veltrona: COM5 (/dev/ttyUSB0) vanished; waiting up to 59 s for it to come back\n"
            "\rCOM5 (/dev/ttyUSB0) vanished: waiting for it to come back, 59 s left\033[K"
            "\rCOM5 (/dev/ttyUSB0) vanished: waiting for it to come back, 58 s left\033[K"
            "\rSwitch the device off and on: waiting for the bootloader, 57 s left\033[K\n");
  EXPECT_EQ(Written(false, vanishAndComeBack),
            "veltrona: COM5 (/dev/ttyUSB0) vanished; waiting up to 59 s for it to come back\n");
}

}  // namespace
