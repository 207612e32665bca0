#include "ui/qt/run_main_window.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/termination.h"
#include "ui/qt/qt_face.h"
#include "ui/qt/termination_watch.h"
#include "ui/quorlen_dlg.h"

namespace {

const char kNoDisplayLine[] =
    "veltrona: no display to open the window on (is DISPLAY set?); for an unattended update give the options, "
    "for example: veltrona /C:3 /B:115200 /F:update.enc (see --help)\n";

// Qt ends the process (abort) when no platform plugin can start, after a few
// lines of its own. While the application is being created, its messages are
// held back: a failed start prints our one line instead and ends with our
// status; a good start passes them on.
struct HeldMessage {
  QtMsgType type;
  int line;
  QByteArray file, function, category;
  QString text;
};
std::vector<HeldMessage>& HeldMessages() {
  static std::vector<HeldMessage> held;
  return held;
}
QtMessageHandler g_previousHandler = nullptr;

void HoldMessageDuringStart(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fputs(kNoDisplayLine, stderr);
    // Qt is half made and aborts once this returns; nothing of ours needs
    // tearing down (the log has not been written to yet).
    std::_Exit(kNoDisplayExitCode);
  }
  HeldMessages().push_back({type, context.line, context.file, context.function, context.category, text});
}

void PassOnHeldMessages() {
  qInstallMessageHandler(g_previousHandler);
  for (const HeldMessage& message : std::exchange(HeldMessages(), {})) {
    QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                               message.category.constData());
    qt_message_output(message.type, context, message.text);
  }
}

}  // namespace

int RunMainWindow(int& argc, char** argv, C_Debug_Log& log) {
  // Ctrl+C, a kill or a closed terminal close the window the way its own
  // close would, with the port closed and released; the caller reports it.
  platform::CatchTerminationRequests();
  g_previousHandler = qInstallMessageHandler(&HoldMessageDuringStart);
  QApplication application(argc, argv);
  PassOnHeldMessages();
  ui::QtFace face;
  CQuorlenDlg mainWindow(face, log);
  ui::TerminationWatch watch;
  mainWindow.DoModal();
  return 0;
}
