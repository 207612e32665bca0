// What the operator of a fixture sees: the lines per port rewritten in place
// on a terminal, and the closing lines on a terminal or not. The terminal is
// a small model that obeys the few controls the display uses, so the test
// sees the screen a person would see.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/fixture_display.h"
#include "app/port_list.h"
#include "captured_stream.h"
#include "debuglog/debug_log.h"
#include "tests/support/simulated_fixture.h"
#include "tests/support/update_file.h"

namespace {

// Carriage return, line feed (to the next line's start, as a terminal with
// its usual output settings moves), erase to the end of the line (ESC [ K)
// and cursor up (ESC [ n A); any other control fails the test.
std::vector<std::string> Screen(const std::string& output) {
  std::vector<std::string> lines(1);
  std::size_t row = 0, column = 0;
  for (std::size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      if (++row == lines.size()) lines.emplace_back();
      column = 0;
    } else if (c == '\033') {
      std::size_t end = output.find_first_of("AK", i);
      if (end == std::string::npos || output[i + 1] != '[') {
        ADD_FAILURE() << "unknown control at " << i;
        return lines;
      }
      const std::string count = output.substr(i + 2, end - i - 2);
      if (output[end] == 'K') {
        lines[row].resize(std::min(lines[row].size(), column));
      } else {
        const std::size_t up = count.empty() ? 1 : std::stoul(count);
        if (up > row) ADD_FAILURE() << "cursor up past the first line";
        row -= std::min(up, row);
      }
      i = end;
    } else {
      if (lines[row].size() <= column) lines[row].resize(column + 1, ' ');
      lines[row][column++] = c;
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// A port waiting with `seconds` left (for the bootloader or for its port),
// or sending at `percent`.
PortView Running(int port, PortView::Phase phase, int secondsOrPercent) {
  PortView view;
  view.port = port;
  view.phase = phase;
  (phase == PortView::Phase::Transferring ? view.percent : view.secondsLeft) = secondsOrPercent;
  return view;
}
PortView Waiting(int port, int seconds) { return Running(port, PortView::Phase::Waiting, seconds); }
PortView Sending(int port, int percent) { return Running(port, PortView::Phase::Transferring, percent); }

PortView Ended(int port, int code, const char* cause = "") {
  PortView view;
  view.port = port;
  view.phase = PortView::Phase::Finished;
  view.outcome.code = code;
  view.outcome.cause = cause;
  return view;
}

TEST(FixtureDisplay, OnATerminalEachPortKeepsItsLineUntilTheSummary) {
  CapturedStream out;
  FixtureDisplay display(out.File(), true);
  display.Show({Waiting(3, 60), Waiting(4, 60), Waiting(10, 60)});
  display.Show({Sending(3, 5), Waiting(4, 59), Sending(10, 100)});
  display.Show({Sending(3, 42), Ended(4, kBatchNoHandshake, "no answer from the bootloader on COM4 in the waiting time"),
                Ended(10, kBatchOk)});
  display.End({Ended(3, kBatchOk), Ended(4, kBatchNoHandshake, "no answer from the bootloader on COM4 in the waiting time"),
               Ended(10, kBatchOk)},
              0, "");
  EXPECT_EQ(Screen(out.Text()), (std::vector<std::string>{
                                    "COM3   updated",
                                    "COM4   failed (-2): no answer from the bootloader",
                                    "COM10  updated",
                                    "veltrona: COM4: no answer from the bootloader on COM4 in the waiting time",
                                    "veltrona: 2 of 3 devices updated, 1 failed (COM4)",
                                }));
}

TEST(FixtureDisplay, OnATerminalTheLinesShowWaitingAVanishedPortAndSending) {
  CapturedStream out;
  FixtureDisplay display(out.File(), true);
  display.Show({Waiting(3, 60), Waiting(4, 60), Waiting(5, 60)});
  display.Show({Sending(3, 42), Waiting(4, 7), Running(5, PortView::Phase::PortGone, 51)});
  EXPECT_EQ(Screen(out.Text()), (std::vector<std::string>{
                                    "COM3   sending: 42 %",
                                    "COM4   waiting for the bootloader: 7 s left",
                                    "COM5   vanished, waiting for it to come back: 51 s left",
                                }));
}

TEST(FixtureDisplay, WithoutATerminalOnlyTheFailuresAndTheSummary) {
  const struct {
    const char* name;
    std::vector<PortView> ports;
    int stopSignal;
    const char* reportFailure;
    const char* text;
  } cases[] = {
      {"all updated", {Ended(3, kBatchOk), Ended(4, kBatchOk)}, 0, "", "veltrona: 2 of 2 devices updated\n"},
      {"two failed",
       {Ended(3, kBatchNotReady, "the bootloader reported that it is not ready"), Ended(4, kBatchOk),
        Ended(5, kBatchPortFailed, "cannot open COM5 (/dev/ttyS4): No such file or directory")},
       0, "",
       "veltrona: COM3: the bootloader reported that it is not ready\n"
       "veltrona: COM5: cannot open COM5 (/dev/ttyS4): No such file or directory\n"
       "veltrona: 1 of 3 devices updated, 2 failed (COM3, COM5)\n"},
      {"a lost record", {Ended(3, kBatchOk)}, 0, "the report 'r.jsonl' lacks the record of COM3: No space left on device",
       "veltrona: the report 'r.jsonl' lacks the record of COM3: No space left on device\n"
       "veltrona: 1 of 1 devices updated\n"},
      {"stopped", {Ended(3, kBatchOk), Ended(4, 130, "stopped by SIGINT"), Ended(5, kBatchNoHandshake, "no answer")}, 2,
       "",
       "veltrona: COM5: no answer\n"
       "veltrona: stopped by SIGINT; every port was closed and released (1 of 3 devices updated)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedStream out;
    FixtureDisplay display(out.File(), false);
    display.Show(c.ports);
    display.End(c.ports, c.stopSignal, c.reportFailure);
    EXPECT_EQ(out.Text(), c.text);
  }
}

TEST(PortList, OneNumberAsAlwaysOrAnExactList) {
  const struct {
    const char* value;  // of /C:
    std::vector<int> ports;
    const char* refusal;  // in the message; "" for none
  } cases[] = {
      {"3", {3}, ""},
      {"", {1}, ""},  // no /C: at all: COM1
      {"3abc", {3}, ""},  // one number reads as it always has
      {"-3", {-3}, ""},   // a negative number, refused later by the port
      {"99", {99}, ""},
      {"3,4,7-10", {3, 4, 7, 8, 9, 10}, ""},
      {"10,3", {10, 3}, ""},  // in the order given
      {"5-5", {5}, ""},
      {"64,1", {64, 1}, ""},
      {"3,x", {}, "'x' in the port list 3,x is not a port number"},
      {"3,", {}, "'' in the port list 3, is not a port number"},
      {"0,1", {}, "'0' in the port list 0,1 is not a port number from 1 to 64"},
      {"63-65", {}, "'63-65' in the port list 63-65 is not a port number"},
      {"10-3", {}, "the range 10-3 in the port list 10-3 runs backwards; give it as 3-10"},
      {"3-5,4", {}, "COM4 is named twice in the port list 3-5,4"},
      {"3--5", {}, "'3--5' in the port list 3--5 is not"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    BatchParameters parameters = ParseCommandLine(std::string("/C:") + c.value);
    if (*c.value == '\0') parameters = ParseCommandLine("");
    const PortList list = PortsToUpdate(parameters);
    EXPECT_EQ(list.ports, c.ports);
    if (*c.refusal == '\0') {
      EXPECT_TRUE(list.ok()) << list.refusal;
    } else {
      EXPECT_NE(list.refusal.find(c.refusal), std::string::npos) << list.refusal;
    }
  }
}

}  // namespace

namespace {

// What the main thread sees of a port whose device is powered over its USB
// cable: while its port is away the line says so, also between the wait's
// regular reports of the seconds left, and once it is back it is updated.
TEST(PortsAtOnce, AVanishedPortShowsAsGoneUntilItIsBack) {
  test_support::SimulatedFixture fixture(
      {{.powerCycleRequests = 1000, .vanishAfterRequests = 3, .returnAfterMs = 1500}, {}}, 61);
  ASSERT_TRUE(fixture.Ready());
  const std::string file = test_support::WriteTextFile(fixture.PortMap().Folder() + "/update.enc", "0003AABBCC");
  BatchParameters parameters = ParseCommandLine("/B:115200 /T:10 /F:" + file);
  C_Debug_Log log;
  int looksWhileGone = 0;
  std::vector<PortView::Phase> phases;
  FixtureWatch watch;
  watch.show = [&](const std::vector<PortView>& ports) {
    if (phases.empty() || phases.back() != ports[0].phase) phases.push_back(ports[0].phase);
    if (ports[0].phase == PortView::Phase::PortGone) ++looksWhileGone;
  };
  const std::vector<PortView> ports = UpdatePortsAtOnce(log, parameters, {61, 62}, watch);
  EXPECT_EQ(ports[0].outcome.code, kBatchOk) << ports[0].outcome.cause;
  EXPECT_EQ(ports[1].outcome.code, kBatchOk) << ports[1].outcome.cause;
  // Looked at every 100 to 250 ms, 1.5 s away: seen gone several times.
  EXPECT_GE(looksWhileGone, 4);
  ASSERT_GE(phases.size(), 3u);
  EXPECT_EQ(std::count(phases.begin(), phases.end(), PortView::Phase::PortGone), 1) << "gone once, then back";
  EXPECT_EQ(phases.back(), PortView::Phase::Finished);
}

}  // namespace
