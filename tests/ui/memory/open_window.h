#pragma once

// The main window built on the in-memory face and shown, with the COM Port
// page listing the ports a test gives.

#include <vector>

#include "tests/ui/memory/memory_face.h"
#include "ui/quorlen_dlg.h"

namespace memory_face {

// Controls of the COM Port page, by number.
enum ComPageControl {
  kSearch = 1002,
  kFile = 1003,
  kBrowse = 1004,
  kProgress = 1005,
  kProgram = 1006,
  kDebug = 1007,
  kVersion = 1011,
  kDevice = 1012,
  kPort = 1014,
  kBaud = 1015,
  kDeviceType = 1016,
};
constexpr int kTabs = CQuorlenDlg::kIdTabCtrl;

class OpenWindow {
 public:
  OpenWindow(C_Debug_Log& log, std::vector<unsigned> ports) : dialog(face, log) {
    if (!dialog.Create()) return;
    ComPage().SetPortEnumerator([ports](std::vector<unsigned>& found) { found = ports; });
    ComPage().OnButton_SearchNewPort();
    Main().ShowWindow(true);
  }

  MemoryWindow& Main() { return static_cast<MemoryWindow&>(*dialog.Window()); }
  CProperty_COM_port& ComPage() { return dialog.TabCtrl().ComPage(); }
  MemoryWindow& Com() { return static_cast<MemoryWindow&>(*ComPage().Window()); }
  MemoryWindow& Version() { return static_cast<MemoryWindow&>(*dialog.TabCtrl().VersionPage().Window()); }
  // The state message while it is up, else null.
  MemoryWindow* StateMessage() { return face.Showing(130); }

  // Port, baud rate and file as the user picks them, then "Program";
  // returns once the whole press has been handled. False when the user
  // could not do one of the steps.
  bool Program(int port, const std::string& baud, const std::string& file) {
    return Com().Pick(kPort, "COM " + std::to_string(port)) && Com().Pick(kBaud, baud) && Com().Type(kFile, file) &&
           Com().Click(kProgram);
  }

  MemoryFace face{VELTRONA_DIALOG_DIR};
  CQuorlenDlg dialog;
};

}  // namespace memory_face
