// veltrona-sim: a serial bootloader on a pseudo-terminal, for rehearsing
// production scripts without a device and for tests that need a real peer.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/com_ports.h"
#include "tools/sim/bootloader_sim.h"
#include "tools/sim/command_line.h"
#include "tools/sim/image_check.h"
#include "tools/sim/port_link.h"

namespace {

enum ExitCode {
  kSuccess = 0,
  kBadCommandLine = 1,
  kSetupFailed = 2,
  kImageMismatch = 3,
  kToolWentAway = 4,
  kTimedOut = 5,
  kInterrupted = 6,
  kVanished = 7,
  kTimingViolated = 8,
};

// After the image is complete the tool closes the port; this is how long we
// wait for that before we call it done anyway.
constexpr std::chrono::seconds kCloseGrace{2};

std::atomic<bool> interrupted{false};

int Fail(int code, const std::string& line) {
  std::fprintf(stderr, "veltrona-sim: %s\n", line.c_str());
  return code;
}

bool ReadUpdateFile(const std::string& path, sim::Bytes& image, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<sim::Bytes> decoded = sim::DecodeHexText(text);
  if (!decoded) {
    error = path + " is not an update file (an even number of hex digits)";
    return false;
  }
  image = std::move(*decoded);
  return true;
}

bool WriteImage(const std::string& path, const sim::Bytes& image) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(out.flush());
}

// SIGINT, SIGTERM and SIGHUP are taken by one thread with sigwait, so the
// port link is removed however the simulator is ended.
void WatchSignals(sigset_t signals, sim::BootloaderSim& sim) {
  std::thread([signals, &sim] {
    int signal = 0;
    if (sigwait(&signals, &signal) == 0) {
      interrupted = true;
      sim.Wake();
    }
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  std::optional<sim::CommandLine> line = sim::ParseCommandLine(argc, argv, error);
  if (!line) return Fail(kBadCommandLine, error);
  if (line->help) {
    std::fputs(sim::kUsageText, stdout);
    return kSuccess;
  }
  if (line->version) {
    std::printf("veltrona-sim %s\n", VELTRONA_VERSION);
    return kSuccess;
  }
  if (!line->expectFile.empty()) {
    sim::Bytes image;
    if (!ReadUpdateFile(line->expectFile, image, error)) return Fail(kSetupFailed, error);
    line->expectation.image = std::move(image);
  }
  bool hasExpectation = line->expectation.byteCount || line->expectation.image;

  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts
  signal(SIGPIPE, SIG_IGN);

  sim::BootloaderSim sim(line->sim);
  if (int result = sim.Open(); result != 0) {
    return Fail(kSetupFailed, result == EINVAL && !sim.OptionError().empty()
                                  ? sim.OptionError()
                                  : std::string("cannot create a pseudo-terminal: ") + std::strerror(result));
  }
  sim::PortLink link;
  const std::string folder = line->portMapFolder.empty() ? platform::ComPortMapFolder() : line->portMapFolder;
  if (line->comNumber > 0) {
    if (folder.empty()) return Fail(kSetupFailed, "no port-map folder: set VELTRONA_PORTS or HOME, or give --port-map");
    if (int result = link.Create(folder, line->comNumber, sim.SlavePath()); result != 0) {
      return Fail(kSetupFailed, "cannot create " + folder + "/com" + std::to_string(line->comNumber) + ": " +
                                    std::strerror(result));
    }
    std::fprintf(stderr, "veltrona-sim: COM%d is %s -> %s\n", line->comNumber, link.Path().c_str(),
                 sim.SlavePath().c_str());
  }

  // The path goes out only once the link exists: a script may use COMn as
  // soon as it has read the first line.
  std::printf("%s\n", sim.SlavePath().c_str());
  std::fflush(stdout);

  // A port that comes back takes its name along: the link follows it.
  sim.SetPortListener([&](const std::string& slavePath) {
    if (slavePath.empty()) {
      link.Remove();
      if (line->sim.returnAfterMs) {
        std::fprintf(stderr, "veltrona-sim: the port vanished as asked; it comes back in %d ms\n",
                     *line->sim.returnAfterMs);
      }
      return;
    }
    if (line->comNumber > 0) {
      if (int result = link.Create(folder, line->comNumber, slavePath); result != 0) {
        std::fprintf(stderr, "veltrona-sim: cannot link COM%d again: %s\n", line->comNumber, std::strerror(result));
      } else {
        std::fprintf(stderr, "veltrona-sim: COM%d is back: %s -> %s\n", line->comNumber, link.Path().c_str(),
                     slavePath.c_str());
      }
    }
    std::printf("%s\n", slavePath.c_str());
    std::fflush(stdout);
  });

  WatchSignals(signals, sim);
  sim.Start();

  auto complete = [&] {
    return hasExpectation && sim::CheckImage(line->expectation, sim.AcceptedImage()).verdict == sim::ImageVerdict::kComplete;
  };
  bool finished =
      sim.WaitUntil([&] { return interrupted || sim.ToolCloses() > 0 || sim.Vanished() || complete(); },
                    std::chrono::seconds(line->timeoutSeconds));
  if (finished && !interrupted && !sim.Vanished() && sim.ToolCloses() == 0) {
    sim.WaitUntil([&] { return interrupted || sim.ToolCloses() > 0; }, kCloseGrace);
  }
  sim.Stop();
  link.Remove();

  sim::Bytes accepted = sim.AcceptedImage();
  if (!line->imageOut.empty() && !WriteImage(line->imageOut, accepted)) {
    return Fail(kSetupFailed, "cannot write " + line->imageOut + ": " + std::strerror(errno));
  }
  sim::ImageCheck check = sim::CheckImage(line->expectation, accepted);
  if (interrupted) return Fail(kInterrupted, "interrupted; " + check.text);
  if (sim.Vanished()) return Fail(kVanished, "the device vanished as asked; " + check.text);
  const std::vector<std::string> violations = sim.TimingViolations();
  for (const std::string& violation : violations) std::fprintf(stderr, "veltrona-sim: timing: %s\n", violation.c_str());
  if (line->checkTiming && !violations.empty() && check.verdict != sim::ImageVerdict::kMismatch) {
    return Fail(kTimingViolated, std::to_string(violations.size()) + " timing violation(s); " + check.text);
  }
  if (check.verdict == sim::ImageVerdict::kMismatch) return Fail(kImageMismatch, check.text);
  // Without an expectation the image counts as complete once one frame was
  // taken, but the update is only over when the tool closes the port: a tool
  // still sending when the time ran out has not finished.
  if (!finished) return Fail(kTimedOut, "no complete update within " + std::to_string(line->timeoutSeconds) + " s; " + check.text);
  if (check.verdict == sim::ImageVerdict::kComplete) {
    std::fprintf(stderr, "veltrona-sim: %s\n", check.text.c_str());
    return kSuccess;
  }
  return Fail(kToolWentAway, "the tool closed the port before the update was complete; " + check.text);
}
