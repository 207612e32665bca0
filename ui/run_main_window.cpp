#include "ui/run_main_window.h"

#include <QApplication>

#include "ui/quorlen_dlg.h"

int RunMainWindow(int& argc, char** argv, C_Debug_Log& log) {
  QApplication application(argc, argv);
  CQuorlenDlg mainWindow(log);
  mainWindow.exec();
  return 0;
}
