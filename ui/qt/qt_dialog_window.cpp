#include "ui/qt/qt_dialog_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <functional>

#include "ui/qt/tab_control.h"

namespace ui {
namespace {

// Marks the message windows a window owns: they stay live while it is disabled.
constexpr char kMessageWindowProperty[] = "veltronaMessageWindow";

QRect ToQRect(const Rect& r) { return QRect(r.x, r.y, r.width, r.height); }
Rect FromQRect(const QRect& r) { return Rect{r.x(), r.y(), r.width(), r.height()}; }
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A top-level dialog that never ends itself: Escape, Enter that no button
// takes and the close box go to the logic, which decides.
class TemplateDialog : public QDialog {
 public:
  TemplateDialog(QWidget* owner, Qt::WindowFlags flags, DialogHandler& handler)
      : QDialog(owner, flags), m_handler(handler) {}
  void accept() override {}
  void reject() override {}
  // The window's own end, once the logic agreed.
  void End() { QDialog::done(QDialog::Rejected); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (m_handler.OnCloseRequest()) {
      event->accept();
      End();
    } else {
      event->ignore();
    }
  }
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape: event->accept(); return;
      default: QDialog::keyPressEvent(event);
    }
  }

 private:
  DialogHandler& m_handler;
};

// Mouse releases on a label that reports clicks, as a notifying static does.
class LabelClicks : public QObject {
 public:
  LabelClicks(QObject* parent, std::function<void()> clicked) : QObject(parent), m_clicked(std::move(clicked)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      m_clicked();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_clicked;
};

constexpr Qt::WindowFlags kMainFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                       Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags kMessageFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The templates have no centring: windows open at the screen's corner.
void MoveToScreenCorner(QWidget& window) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) window.move(screen->geometry().topLeft());
}

}  // namespace

QtDialogWindow::QtDialogWindow(WindowKind kind, DialogHandler& handler) : m_kind(kind), m_handler(handler) {}

QtDialogWindow::~QtDialogWindow() {
  if (!m_host) return;
  if (m_kind == WindowKind::Message && m_host->isActiveWindow()) {
    // The keyboard goes back to the owner, also where no window manager
    // hands it on.
    if (QWidget* owner = m_host->parentWidget()) owner->window()->activateWindow();
  }
  m_host->hide();
  delete m_host.data();
}

bool QtDialogWindow::Build(int templateNumber, QtDialogWindow* parent) {
  QWidget* parentWidget = parent ? parent->Widget() : nullptr;
  QWidget* host = nullptr;
  switch (m_kind) {
    case WindowKind::Main: host = new TemplateDialog(nullptr, kMainFlags, m_handler); break;
    case WindowKind::Page:
      if (!parentWidget) return false;
      host = new QWidget(parentWidget);
      host->setVisible(false);
      break;
    case WindowKind::Message:
      // Owned by the window it blocks: transient for it, kept above it, and
      // reached by input while that window runs modally.
      host = new TemplateDialog(parentWidget ? parentWidget->window() : nullptr, kMessageFlags, m_handler);
      host->setProperty(kMessageWindowProperty, true);
      break;
  }
  m_host = host;
  std::optional<DialogTemplate> dialogTemplate = LoadDialogTemplate(templateNumber);
  if (!dialogTemplate || !BuildDialog(*dialogTemplate, *host, m_controls)) {
    delete host;
    return false;
  }
  host->setObjectName(QStringLiteral("dialog%1").arg(templateNumber));
  if (m_kind != WindowKind::Page) MoveToScreenCorner(*host);
  if (m_kind == WindowKind::Main) host->setWindowIcon(QIcon(QStringLiteral(":/icons/142.png")));
  ReportUserActions(m_controls, *dialogTemplate);
  return true;
}

void QtDialogWindow::ReportUserActions(const TemplateControls& controls, const DialogTemplate& dialogTemplate) {
  for (const ControlEntry& entry : dialogTemplate.controls) {
    QWidget* widget = controls.Find(entry.id);
    if (!widget) continue;
    const int id = entry.id;
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      QObject::connect(button, &QPushButton::clicked, button, [this, id] { Notify(id, Notice::Clicked); });
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      QObject::connect(check, &QCheckBox::clicked, check, [this, id] { Notify(id, Notice::Clicked); });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // activated: the user's choices only, never a selection made by code.
      QObject::connect(combo, &QComboBox::activated, combo, [this, id] { Notify(id, Notice::SelectionChanged); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      QObject::connect(edit, &QLineEdit::textChanged, edit, [this, id] { Notify(id, Notice::Edited); });
    } else if (auto* tabs = qobject_cast<TabControl*>(widget)) {
      QObject::connect(&tabs->TabBar(), &QTabBar::currentChanged, tabs,
                       [this, id] { Notify(id, Notice::SelectionChanged); });
    } else if (entry.notify && qobject_cast<QLabel*>(widget)) {
      widget->installEventFilter(new LabelClicks(widget, [this, id] { Notify(id, Notice::Clicked); }));
    }
  }
}

QWidget* WidgetOf(const DialogWindow* window) {
  auto* qtWindow = dynamic_cast<const QtDialogWindow*>(window);
  return qtWindow ? qtWindow->Widget() : nullptr;
}

QWidget* QtDialogWindow::FindControl(int id) const { return m_host ? m_controls.Find(id) : nullptr; }

void QtDialogWindow::SetCaption(const std::string& caption) {
  if (m_host) m_host->setWindowTitle(FromUtf8(caption));
}

void QtDialogWindow::ShowWindow(bool visible) {
  if (m_host) m_host->setVisible(visible);
}

bool QtDialogWindow::IsWindowVisible() const { return m_host && m_host->isVisible(); }

void QtDialogWindow::EnableWindow(bool enabled) {
  if (!m_host) return;
  m_host->setEnabled(enabled);
  if (enabled) return;
  // Qt disables the windows a window owns along with it; its messages are
  // the one thing that must stay live.
  for (QDialog* owned : m_host->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
    if (owned->property(kMessageWindowProperty).toBool()) owned->setEnabled(true);
  }
}

bool QtDialogWindow::IsWindowEnabled() const { return m_host && m_host->isEnabled(); }

void QtDialogWindow::BringToFront() {
  if (!m_host) return;
  // In front and active also where no window manager stacks or activates
  // windows, and painted now: the caller may not return to the event loop.
  m_host->raise();
  m_host->activateWindow();
  m_host->repaint();
}

Rect QtDialogWindow::WindowRect() const { return m_host ? FromQRect(m_host->geometry()) : Rect{}; }

void QtDialogWindow::MoveWindow(const Rect& rect) {
  if (!m_host) return;
  // Template windows have a fixed size; a move may change it.
  m_host->setFixedSize(rect.width, rect.height);
  m_host->move(rect.x, rect.y);
  if (m_kind == WindowKind::Page) m_host->raise();
}

Rect QtDialogWindow::ClientRect() const { return m_host ? FromQRect(m_host->rect()) : Rect{}; }

void QtDialogWindow::SetClientSize(int width, int height) {
  // A template window's size is fixed, also against the user.
  if (m_host) m_host->setFixedSize(width, height);
}

void QtDialogWindow::SetText(int id, const std::string& text) {
  QWidget* control = FindControl(id);
  QString value = FromUtf8(text);
  if (auto* label = qobject_cast<QLabel*>(control)) label->setText(value);
  else if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(value);
  else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(value);
  else if (auto* box = qobject_cast<QGroupBox*>(control)) box->setTitle(value);
}

std::string QtDialogWindow::Text(int id) const {
  QWidget* control = FindControl(id);
  QString value;
  if (auto* label = qobject_cast<QLabel*>(control)) value = label->text();
  else if (auto* edit = qobject_cast<QLineEdit*>(control)) value = edit->text();
  else if (auto* button = qobject_cast<QAbstractButton*>(control)) value = button->text();
  else if (auto* box = qobject_cast<QGroupBox*>(control)) value = box->title();
  return value.toStdString();
}

void QtDialogWindow::Enable(int id, bool enabled) {
  if (QWidget* control = FindControl(id)) control->setEnabled(enabled);
}

// The control's own state, as the logic set it, whatever its window's.
bool QtDialogWindow::IsEnabled(int id) const {
  QWidget* control = FindControl(id);
  return control && !control->testAttribute(Qt::WA_Disabled);
}

void QtDialogWindow::Show(int id, bool visible) {
  if (QWidget* control = FindControl(id)) control->setVisible(visible);
}

bool QtDialogWindow::IsShown(int id) const {
  QWidget* control = FindControl(id);
  return control && !control->isHidden();
}

void QtDialogWindow::Focus(int id) {
  if (QWidget* control = FindControl(id)) control->setFocus();
}

Rect QtDialogWindow::ControlRect(int id) const {
  QWidget* control = FindControl(id);
  return control ? FromQRect(control->geometry()) : Rect{};
}

void QtDialogWindow::MoveControl(int id, const Rect& rect) {
  if (QWidget* control = FindControl(id)) {
    control->setGeometry(ToQRect(rect));
    control->update();
  }
}

void QtDialogWindow::SetChecked(int id, bool checked) {
  if (auto* check = Get<QCheckBox>(id)) check->setChecked(checked);
}

bool QtDialogWindow::IsChecked(int id) const {
  auto* check = Get<QCheckBox>(id);
  return check && check->checkState() != Qt::Unchecked;
}

void QtDialogWindow::ClearList(int id) {
  if (auto* combo = Get<QComboBox>(id)) combo->clear();
}

void QtDialogWindow::AddListItem(int id, const std::string& text, int data, const std::string& tip) {
  auto* combo = Get<QComboBox>(id);
  if (!combo) return;
  combo->addItem(FromUtf8(text), data);
  if (!tip.empty()) combo->setItemData(combo->count() - 1, FromUtf8(tip), Qt::ToolTipRole);
}

int QtDialogWindow::ListCount(int id) const {
  auto* combo = Get<QComboBox>(id);
  return combo ? combo->count() : 0;
}

void QtDialogWindow::SelectListItem(int id, int index) {
  if (auto* combo = Get<QComboBox>(id)) combo->setCurrentIndex(index);
}

int QtDialogWindow::SelectedListItem(int id) const {
  auto* combo = Get<QComboBox>(id);
  return combo ? combo->currentIndex() : -1;
}

int QtDialogWindow::ListItemData(int id, int index) const {
  auto* combo = Get<QComboBox>(id);
  return combo ? combo->itemData(index).toInt() : 0;
}

void QtDialogWindow::SetProgressRange(int id, int lower, int upper) {
  if (auto* bar = Get<QProgressBar>(id)) bar->setRange(lower, upper);
}

void QtDialogWindow::SetProgressPos(int id, int position) {
  if (auto* bar = Get<QProgressBar>(id)) bar->setValue(position);
}

int QtDialogWindow::ProgressPos(int id) const {
  auto* bar = Get<QProgressBar>(id);
  return bar ? bar->value() : 0;
}

bool QtDialogWindow::InsertTab(int id, int index, const std::string& text) {
  auto* tabs = Get<TabControl>(id);
  if (!tabs) return false;
  // The first tab becomes the selection; code reports nothing.
  QSignalBlocker quiet(&tabs->TabBar());
  bool inserted = tabs->TabBar().insertTab(index, FromUtf8(text)) >= 0;
  tabs->LayoutStrip();
  return inserted;
}

int QtDialogWindow::SelectedTab(int id) const {
  auto* tabs = Get<TabControl>(id);
  return tabs ? tabs->TabBar().currentIndex() : -1;
}

void QtDialogWindow::SelectTab(int id, int index) {
  auto* tabs = Get<TabControl>(id);
  if (!tabs) return;
  QSignalBlocker quiet(&tabs->TabBar());
  tabs->TabBar().setCurrentIndex(index);
  tabs->update();
}

Rect QtDialogWindow::AdjustTabRect(int id, bool larger, const Rect& rect) const {
  auto* tabs = Get<TabControl>(id);
  return tabs ? FromQRect(tabs->AdjustRect(larger, ToQRect(rect))) : rect;
}

void QtDialogWindow::AddShortcut(int commandId, char key) {
  if (!m_host) return;
  auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(QChar(key))), m_host);
  shortcut->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(shortcut, &QShortcut::activated, m_host, [this, commandId] { Notify(commandId, Notice::Clicked); });
}

}  // namespace ui
