#include "ui/state_msg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "ui/dialog_template.h"

namespace {

constexpr int kTemplate = 130;
constexpr int kCancelId = 2;
constexpr int kTextId = 1008;

}  // namespace

// The message's own window: its close box, Escape and an Enter that no button
// takes leave it up; only the code that showed it takes it down. It belongs to
// the window it blocks, so the window manager keeps it above that window and
// the blocked window's modal run lets input through to it.
class CStateMsg::MessageWindow : public QDialog {
 public:
  explicit MessageWindow(QWidget* owner)
      : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("CStateMsg"));
  }
  void accept() override {}
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape: event->accept(); return;
      default: QDialog::keyPressEvent(event);
    }
  }
};

CStateMsg::CStateMsg(QWidget* blocked) : m_pBlockedWnd(blocked ? blocked : QApplication::activeWindow()) {}

CStateMsg::~CStateMsg() { CloseMessage(); }

int CStateMsg::ShowMessage(const QString& caption, const QString& text) {
  // Also rebuilt when the blocked window went and took the message along.
  if (!m_window) {
    QWidget* owner = m_pBlockedWnd ? m_pBlockedWnd->window() : nullptr;
    auto* window = new MessageWindow(owner);
    ui::TemplateControls controls;
    // A failed build still gives a window; the caller's wait goes on as usual.
    ui::BuildDialog(kTemplate, *window, controls);
    m_btnCancel = controls.Get<QPushButton>(kCancelId);
    m_stText = controls.Get<QLabel>(kTextId);
    if (m_btnCancel) {
      // Enter on the focused Cancel presses it, as Space does.
      m_btnCancel->setAutoDefault(true);
      QObject::connect(m_btnCancel, &QPushButton::clicked, [this] { OnButton_Cancel(); });
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) window->move(screen->geometry().topLeft());
    m_window = window;
    if (m_pBlockedWnd) m_pBlockedWnd->setEnabled(false);
    // Disabling a window disables the windows it owns too; the message is the
    // one thing that must stay live.
    window->setEnabled(true);
  }
  m_window->setWindowTitle(caption);
  if (m_stText) m_stText->setText(text);
  if (m_btnCancel) m_btnCancel->setVisible(m_bShowCancel);
  m_bCancelled = false;
  m_window->show();
  // In front and with the focus on Cancel, also where no window manager
  // stacks or activates windows.
  m_window->raise();
  m_window->activateWindow();
  if (m_btnCancel && m_bShowCancel) m_btnCancel->setFocus();
  // Painted now: the caller keeps the thread busy and does not return to
  // the event loop first.
  m_window->repaint();
  m_bCreated = true;
  return 0;
}

void CStateMsg::CloseMessage() {
  if (m_pBlockedWnd) m_pBlockedWnd->setEnabled(true);
  if (m_window) {
    // The keyboard goes back to the window the message blocked, also where
    // no window manager hands it on.
    if (m_window->isActiveWindow() && m_pBlockedWnd) m_pBlockedWnd->window()->activateWindow();
    m_window->hide();
    delete m_window.data();
    m_btnCancel = nullptr;
    m_stText = nullptr;
  }
  m_bCreated = false;
}
