// How close an unattended update comes to the protocol's floor, and how much
// processor time the tool burns while it waits and while it transfers.
//
// The protocol itself mandates 11 ms of pauses per frame (10 ms after writing
// it, 1 ms after its acceptance); with a bootloader that answers at once,
// nothing else should cost anything worth measuring. Run:
//   build/bench/link/transfer_bench
// With VELTRONA_COMMAND set to a Windows build and its launcher, e.g.
//   VELTRONA_COMMAND="/usr/lib/wine/wine64 build-win/app/veltrona.exe"
// it measures that build's whole run the same way, next to the Linux one;
// VELTRONA_WINESERVER_PID adds the Wine server's processor time. With
// VELTRONA_WINDOW_BENCH set to the launcher and the Windows build's
// bench/window/window_transfer_bench.exe, it also measures the transfer as
// the Windows window runs it (its message pump in every pause) and, in the
// same program, without a window as the command line runs it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/process_run.h"
#include "debuglog/debug_log.h"
#include "link/communication_com.h"
#include "tests/support/wine_paths.h"
#include "tools/sim/bootloader_sim.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPort = 9;
constexpr int kFramePayload = 276;
constexpr int kImageBytes = 64 * 1024;

using Measured = bench::ProcessRun;

// Processor time a process has used so far, from /proc; 0 when unknown.
double ProcessCpuSeconds(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string line;
  std::getline(in, line);
  std::size_t end = line.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(line.substr(end + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The program to measure: the Linux build, or a launcher and a Windows build.
struct Tool {
  std::string name;
  std::vector<std::string> command;
  bool windows = false;
};

Measured RunTool(const Tool& tool, const std::vector<std::string>& arguments) {
  std::vector<std::string> command = tool.command;
  command.insert(command.end(), arguments.begin(), arguments.end());
  const char* server = std::getenv("VELTRONA_WINESERVER_PID");
  const double serverBefore = tool.windows && server ? ProcessCpuSeconds(server) : 0;
  Measured m = bench::RunProcess(command);
  if (tool.windows && server) m.cpuSeconds += ProcessCpuSeconds(server) - serverBefore;
  return m;
}

struct Device {
  explicit Device(sim::SimOptions options, const fs::path& map) : sim(std::move(options)) {
    if (sim.Open() != 0) std::fprintf(stderr, "simulator: %s\n", sim.OptionError().c_str());
    fs::remove(map / ("com" + std::to_string(kPort)));
    fs::create_symlink(sim.SlavePath(), map / ("com" + std::to_string(kPort)));
    sim.Start();
  }
  ~Device() { sim.Stop(); }
  sim::BootloaderSim sim;
};

// The transfer alone, in this process: COM_UpdateAVR from its first frame to
// the last acceptance, without process start and handshake.
double TransferSeconds(const std::string& update) {
  C_Debug_Log log;
  CCommunication_COM link(log);
  if (link.COM_Open(kPort, 115200, 0, 8, 0) != 0) return -1;
  int handshake = -1;
  for (int attempt = 0; attempt < 20 && handshake != 0; ++attempt) handshake = link.COM_SynchroniseBootloader();
  if (handshake != 0) return -1;
  auto start = Clock::now();
  int result = link.COM_UpdateAVR(update, nullptr);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result == 0 ? seconds : -1;
}

// The Windows transfer in process, as the window runs it ("window") or as
// the command line runs it ("plain"): seconds, or -1.
double WindowsTransferSeconds(const std::vector<std::string>& launcher, const std::string& update,
                              const fs::path& folder, const char* mode) {
  const fs::path result = folder / (std::string("window-bench-") + mode + ".txt");
  fs::remove(result);
  std::vector<std::string> command = launcher;
  command.insert(command.end(), {std::to_string(kPort), test_support::OnDriveZ(update),
                                 test_support::OnDriveZ(result.string()), mode});
  {
    Device device({}, test_support::WineDosDevicesFolder());
    if (bench::RunProcess(command).status != 0) return -1;
  }
  fs::remove(test_support::WineDosDevicesFolder() / ("com" + std::to_string(kPort)));
  double seconds = -1;
  int outcome = -1;
  std::ifstream(result) >> seconds >> outcome;
  return outcome == 0 ? seconds : -1;
}

}  // namespace

int main() {
  fs::path folder = fs::temp_directory_path() / ("veltrona-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  setenv("VELTRONA_PORTS", folder.c_str(), 1);

  // A 64 KiB image in whole frames of 276 payload bytes.
  const int frames = kImageBytes / (kFramePayload + 2);
  std::string text;
  for (int f = 0; f < frames; ++f) {
    text += "0114";
    for (int i = 0; i < kFramePayload; ++i) {
      static const char digits[] = "0123456789ABCDEF";
      unsigned byte = static_cast<unsigned>((f * 31 + i * 7) & 0xFF);
      text += digits[byte >> 4];
      text += digits[byte & 15];
    }
  }
  const std::string update = (folder / "bench-update.enc").string();
  std::ofstream(update, std::ios::binary) << text;
  const std::string port = "/C:" + std::to_string(kPort);

  const double floorSeconds = frames * 0.011;
  double transferOnly = -1;
  {
    Device device({}, folder);
    transferOnly = TransferSeconds(update);
  }
  std::printf("COM_UpdateAVR alone, in process: %.3f s for %d frames, floor %.3f s\n", transferOnly, frames,
              floorSeconds);
  std::printf("  transfer / floor                    = %.3f   (target <= 1.05)\n", transferOnly / floorSeconds);

  const double handshakeSeconds = 0.075;  // 50 ms look + 25 ms after confirming
  std::vector<Tool> tools = {{"Linux veltrona", {VELTRONA_BINARY}, false}};
  if (const char* command = std::getenv("VELTRONA_COMMAND"); command && *command) {
    Tool windows{"Windows veltrona.exe", {}, true};
    std::istringstream words(command);
    for (std::string word; words >> word;) windows.command.push_back(word);
    tools.push_back(windows);
  }
  bool allPassed = transferOnly > 0;
  for (const Tool& tool : tools) {
    // A Windows build finds COMn in the Wine prefix and the file on drive Z:.
    fs::path map = folder;
    std::string file = update;
    if (tool.windows) {
      map = test_support::WineDosDevicesFolder();
      file = test_support::OnDriveZ(update);
    }
    // What starting and ending the process costs, apart from any update.
    const Measured start = RunTool(tool, {"--version"});
    Measured transfer;
    {
      Device device({}, map);
      transfer = RunTool(tool, {port, "/B:115200", "/F:" + file, "/T:10"});
    }
    std::printf("whole unattended run of %s: %d frames (%d bytes), exit %d\n", tool.name.c_str(), frames,
                frames * (kFramePayload + 2), transfer.status);
    std::printf("  wall %.3f s, floor %.3f s (frames x 11 ms) + %.3f s handshake pauses\n", transfer.wallSeconds,
                floorSeconds, handshakeSeconds);
    std::printf("  wall / floor                        = %.3f\n", transfer.wallSeconds / floorSeconds);
    std::printf("  (wall - handshake pauses) / floor   = %.3f   (process start included)\n",
                (transfer.wallSeconds - handshakeSeconds) / floorSeconds);
    std::printf("  (wall - pauses - start) / floor     = %.3f   (start: a --version run, %.3f s)\n",
                (transfer.wallSeconds - handshakeSeconds - start.wallSeconds) / floorSeconds, start.wallSeconds);
    std::printf("  cpu / wall                          = %.4f   (target <= 0.10)\n",
                transfer.cpuSeconds / transfer.wallSeconds);

    Measured waiting;
    {
      Device device({.silentHandshake = true}, map);
      waiting = RunTool(tool, {port, "/B:115200", "/F:" + file, "/T:10"});
    }
    std::printf("%s, silent bootloader, /T:10: exit %d, wall %.3f s, cpu %.4f s\n", tool.name.c_str(),
                waiting.status, waiting.wallSeconds, waiting.cpuSeconds);
    std::printf("  cpu / wall                          = %.4f   (target <= 0.02)\n",
                waiting.cpuSeconds / waiting.wallSeconds);
    fs::remove(map / ("com" + std::to_string(kPort)));
    allPassed = allPassed && transfer.status == 0 && waiting.status == (-2 & 0xFF);
  }

  if (const char* command = std::getenv("VELTRONA_WINDOW_BENCH"); command && *command) {
    std::vector<std::string> launcher;
    std::istringstream words(command);
    for (std::string word; words >> word;) launcher.push_back(word);
    const double plain = WindowsTransferSeconds(launcher, update, folder, "plain");
    const double window = WindowsTransferSeconds(launcher, update, folder, "window");
    std::printf("veltrona.exe's transfer in process (COM_UpdateAVR, %d frames), under Wine:\n", frames);
    std::printf("  as the command line runs it: %.3f s, transfer / floor = %.3f\n", plain, plain / floorSeconds);
    std::printf("  as the window runs it:       %.3f s, transfer / floor = %.3f   (Win32 message pump in every pause)\n",
                window, window / floorSeconds);
    allPassed = allPassed && plain > 0 && window > 0;
  }

  fs::remove_all(folder);
  return allPassed ? 0 : 1;
}
