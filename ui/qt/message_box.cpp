#include "ui/qt/message_box.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

namespace ui {

namespace {

// Ctrl+C copies the box as a Windows message box does (Qt's own box does it
// only on Windows): a technician pastes the error into a report, and the
// window's walkthrough reads what the box says the same way.
class CopyableMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      QGuiApplication::clipboard()->setText(MessageBoxCopyText(windowTitle(), text(), ButtonTexts()));
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }

 private:
  QStringList ButtonTexts() const {
    QStringList texts;
    for (QAbstractButton* button : buttons()) texts << button->text().remove('&');
    return texts;
  }
};

}  // namespace

QString ApplicationName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString MessageBoxCopyText(const QString& caption, const QString& text, const QStringList& buttons) {
  const QString rule = QStringLiteral("---------------------------\n");
  QString copied = rule + caption + '\n' + rule + text + '\n' + rule;
  for (const QString& button : buttons) copied += button + QStringLiteral("   ");
  return copied + '\n' + rule;
}

void ShowMessageBox(QWidget* owner, const QString& text, MessageIcon icon) { MakeMessageBox(owner, text, icon)->exec(); }

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& text, MessageIcon icon) {
  QWidget* parent = owner ? owner->window() : nullptr;
  auto box = std::make_unique<CopyableMessageBox>(
      icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, ApplicationName(), text,
      QMessageBox::Ok, parent);
  box->setTextFormat(Qt::PlainText);
  box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  return box;
}

}  // namespace ui
