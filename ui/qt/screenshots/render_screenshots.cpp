// Renders the window for the documentation as the screen shows it, with the
// window manager's frames: both tabs of the main window, the state message
// over the main window, and a result box, each as a PNG in the given folder.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "debuglog/debug_log.h"
#include "ui/qt/message_box.h"
#include "ui/qt/qt_dialog_window.h"
#include "ui/qt/qt_face.h"
#include "ui/quorlen_dlg.h"
#include "ui/state_msg.h"

namespace {

// Lets the window system map and paint what was just shown.
void Settle() {
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
}

// What the screen shows of `windows`, the window manager's frames included,
// cut to the rectangle around all of them.
bool Save(std::initializer_list<const QWidget*> windows, const QDir& folder, const QString& name) {
  QRect area;
  for (const QWidget* window : windows) {
    if (window) area |= window->frameGeometry();
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  QString path = folder.filePath(name);
  bool ok = screen && screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(path, "PNG");
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  QDir folder(QString::fromLocal8Bit(argv[1]));
  bool ok = true;

  C_Debug_Log log;
  ui::QtFace face;
  CQuorlenDlg window(face, log);
  if (!window.Create()) return 1;
  ui::DialogWindow& mainWindow = *window.Window();
  CProperty_COM_port& page = window.TabCtrl().ComPage();
  ui::DialogWindow& pageWindow = *page.Window();
  page.SetPortEnumerator([](std::vector<unsigned>& ports) { ports = {1, 17, 33}; });
  page.OnButton_SearchNewPort();
  pageWindow.SelectListItem(CProperty_COM_port::kIdPort, 2);
  page.OnSelchange_PortBaud();
  pageWindow.SetText(CProperty_COM_port::kIdFile, "/home/user/firmware/update.enc");
  // As the page looks after an update.
  pageWindow.SetText(CProperty_COM_port::kIdVersion, "Bootloader version 1.05");
  pageWindow.SetText(CProperty_COM_port::kIdDevice, "Ardel found");
  pageWindow.SetProgressPos(CProperty_COM_port::kIdProgress, 100);
  mainWindow.ShowWindow(true);
  Settle();
  QWidget* mainWidget = WidgetOf(&mainWindow);
  ok = Save({mainWidget}, folder, QStringLiteral("main-window-com-port.png")) && ok;

  auto selectTab = [&](int index) {
    mainWindow.SelectTab(CQuorlenDlg::kIdTabCtrl, index);
    window.TabCtrl().OnSelchange_Tab(nullptr);
  };
  selectTab(1);
  Settle();
  ok = Save({mainWidget}, folder, QStringLiteral("main-window-version.png")) && ok;
  selectTab(0);

  {
    CStateMsg message(face, &mainWindow);
    message.m_bShowCancel = true;
    message.ShowMessage("Start Update",
                        "Please switch of the power supply of the device\n"
                        "and wait 5 seconds. Then switch on the power supply.\n"
                        "The device will restart and activate a bootloader!");
    Settle();
    ok = Save({mainWidget, WidgetOf(message.Window())}, folder, QStringLiteral("state-message.png")) && ok;
  }

  auto box = ui::MakeMessageBox(WidgetOf(&pageWindow), QStringLiteral("Programming successful"),
                                ui::MessageIcon::Exclamation);
  box->setWindowModality(Qt::NonModal);
  // The caption the program's own boxes carry (this renderer has another name).
  box->setWindowTitle(QStringLiteral("veltrona"));
  box->show();
  Settle();
  ok = Save({box.get()}, folder, QStringLiteral("result-message.png")) && ok;
  box->hide();
  mainWindow.ShowWindow(false);
  return ok ? 0 : 1;
}
