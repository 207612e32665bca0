// The transfer as the window runs it on Windows, for bench/link/transfer_bench
// to measure under Wine next to the command line's: the real main window on
// the Win32 face, shown, its progress bar moved, and every pause of the link
// spent in the window's message pump. With "plain" instead of "window" the
// same transfer runs without a window, as the command line runs it.
//
//   window_transfer_bench.exe PORT UPDATE_FILE RESULT_FILE window|plain
//
// Writes the transfer's seconds (COM_UpdateAVR from its first frame to the
// last acceptance) and its result to RESULT_FILE.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "debuglog/debug_log.h"
#include "link/communication_com.h"
#include "link/progress_sink.h"
#include "platform/message_pump.h"
#include "ui/property_com_port.h"
#include "ui/quorlen_dlg.h"
#include "ui/win32/dialog_window_win32.h"
#include "ui/win32/message_loop.h"
#include "ui/win32/win32_face.h"

namespace {

// The page's own progress bar, moved as the page moves it.
class BarProgress : public ProgressSink {
 public:
  explicit BarProgress(HWND bar) : m_bar(bar) {}
  void SetRange(int lower, int upper) override { SendMessageW(m_bar, PBM_SETRANGE32, lower, upper); }
  void SetPos(int position) override { SendMessageW(m_bar, PBM_SETPOS, position, 0); }

 private:
  HWND m_bar;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: window_transfer_bench PORT UPDATE_FILE RESULT_FILE window|plain\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const std::string update = argv[2];
  const bool window = std::string(argv[4]) == "window";

  C_Debug_Log log;
  std::unique_ptr<ui::win32::Win32Face> face;
  std::unique_ptr<CQuorlenDlg> mainWindow;
  std::unique_ptr<BarProgress> progress;
  if (window) {
    face = std::make_unique<ui::win32::Win32Face>();
    mainWindow = std::make_unique<CQuorlenDlg>(*face, log);
    if (!mainWindow->Create()) return 3;
    const HWND main = dynamic_cast<ui::win32::Win32DialogWindow*>(mainWindow->Window())->Handle();
    ShowWindow(main, SW_SHOW);
    UpdateWindow(main);
    progress = std::make_unique<BarProgress>(
        GetDlgItem(GetDlgItem(main, CProperty_COM_port::kTemplate), CProperty_COM_port::kIdProgress));
    platform::SetPumpHook(&ui::win32::PumpMessagesUntil);
  }

  CCommunication_COM link(log);
  if (link.COM_Open(port, 115200, 0, 8, 0) != 0) return 4;
  int handshake = -1;
  for (int attempt = 0; attempt < 20 && handshake != 0; ++attempt) handshake = link.COM_SynchroniseBootloader();
  if (handshake != 0) return 5;
  const auto start = std::chrono::steady_clock::now();
  const int result = link.COM_UpdateAVR(update, progress.get());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  platform::SetPumpHook({});

  std::FILE* out = std::fopen(argv[3], "w");
  if (!out) return 6;
  std::fprintf(out, "%.6f %d\n", seconds, result);
  std::fclose(out);
  return result == 0 ? 0 : 7;
}
