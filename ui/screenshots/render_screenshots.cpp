// Renders the window for the documentation as the screen shows it, with the
// window manager's frames: both tabs of the main window, the state message
// over the main window, and a result box, each as a PNG in the given folder.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTabBar>
#include <QTimer>

#include <cstdio>

#include "debuglog/debug_log.h"
#include "ui/message_box.h"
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
  for (const QWidget* window : windows) area |= window->frameGeometry();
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
  CQuorlenDlg window(log);
  CProperty_COM_port& page = window.TabCtrl().ComPage();
  page.SetPortEnumerator([](std::vector<unsigned>& ports) { ports = {1, 17, 33}; });
  page.OnButton_SearchNewPort();
  auto* port = page.findChild<QComboBox*>(QStringLiteral("ctl1014"));
  port->setCurrentIndex(2);
  page.OnSelchange_PortBaud();
  page.findChild<QLineEdit*>(QStringLiteral("ctl1003"))->setText(QStringLiteral("/home/user/firmware/update.enc"));
  // As the page looks after an update.
  page.findChild<QLabel*>(QStringLiteral("ctl1011"))->setText(QStringLiteral("Bootloader version 1.05"));
  page.findChild<QLabel*>(QStringLiteral("ctl1012"))->setText(QStringLiteral("Ardel found"));
  page.findChild<QProgressBar*>(QStringLiteral("ctl1005"))->setValue(100);
  window.show();
  Settle();
  ok = Save({&window}, folder, QStringLiteral("main-window-com-port.png")) && ok;

  window.TabCtrl().TabBar().setCurrentIndex(1);
  Settle();
  ok = Save({&window}, folder, QStringLiteral("main-window-version.png")) && ok;
  window.TabCtrl().TabBar().setCurrentIndex(0);

  {
    CStateMsg message(&window);
    message.m_bShowCancel = true;
    message.ShowMessage(QStringLiteral("Start Update"),
                        QStringLiteral("Please switch of the power supply of the device\n"
                                       "and wait 5 seconds. Then switch on the power supply.\n"
                                       "The device will restart and activate a bootloader!"));
    Settle();
    ok = Save({&window, message.Dialog()}, folder, QStringLiteral("state-message.png")) && ok;
  }

  auto box = ui::MakeMessageBox(&page, QStringLiteral("Programming successful"), ui::MessageIcon::Exclamation);
  box->setWindowModality(Qt::NonModal);
  // The caption the program's own boxes carry (this renderer has another name).
  box->setWindowTitle(QStringLiteral("veltrona"));
  box->show();
  Settle();
  ok = Save({box.get()}, folder, QStringLiteral("result-message.png")) && ok;
  box->hide();
  window.hide();
  return ok ? 0 : 1;
}
