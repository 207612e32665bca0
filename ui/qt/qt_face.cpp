#include "ui/qt/qt_face.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QUrl>

#include "ui/qt/event_loop_pump.h"
#include "ui/qt/message_box.h"
#include "ui/qt/open_file_dialog.h"
#include "ui/qt/qt_dialog_window.h"

namespace ui {

QtFace::~QtFace() { SetBusyCursor(false); }

std::unique_ptr<DialogWindow> QtFace::CreateDialogWindow(int templateNumber, WindowKind kind, DialogWindow* parent,
                                                         DialogHandler& handler) {
  auto window = std::make_unique<QtDialogWindow>(kind, handler);
  if (!window->Build(templateNumber, dynamic_cast<QtDialogWindow*>(parent))) return nullptr;
  handler.OnInitDialog();
  return window;
}

void QtFace::RunModal(DialogWindow& window) {
  auto* dialog = qobject_cast<QDialog*>(WidgetOf(&window));
  if (!dialog) return;
  // While the window runs, the link's waits run the Qt event loop, so
  // repaints and the Cancel button are delivered during the handshake and
  // the transfer.
  EventLoopPump pump;
  dialog->exec();
}

void QtFace::ShowMessageBox(DialogWindow* owner, const std::string& text, MessageIcon icon) {
  ui::ShowMessageBox(WidgetOf(owner), QString::fromStdString(text), icon);
}

std::optional<std::string> QtFace::ChooseUpdateFile(DialogWindow* owner) {
  std::optional<QString> path = ui::ChooseUpdateFile(WidgetOf(owner));
  if (!path) return std::nullopt;
  return path->toStdString();
}

void QtFace::OpenAddress(const std::string& address) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

void QtFace::SetBusyCursor(bool busy) {
  if (busy == m_busy) return;
  m_busy = busy;
  if (busy) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace ui
