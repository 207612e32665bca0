#include "ui/message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <utility>

namespace ui {
namespace {

std::function<void(const ShownMessage&)>& Observer() {
  static std::function<void(const ShownMessage&)> observer;
  return observer;
}

}  // namespace

QString ApplicationName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void ShowMessageBox(QWidget* owner, const QString& text, MessageIcon icon) {
  ShownMessage message{ApplicationName(), text, icon, owner};
  if (Observer()) {
    Observer()(message);
    return;
  }
  MakeMessageBox(owner, text, icon)->exec();
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& text, MessageIcon icon) {
  QWidget* parent = owner ? owner->window() : nullptr;
  auto box = std::make_unique<QMessageBox>(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                                           ApplicationName(), text, QMessageBox::Ok, parent);
  box->setTextFormat(Qt::PlainText);
  box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  return box;
}

void SetMessageBoxObserver(std::function<void(const ShownMessage&)> observer) { Observer() = std::move(observer); }

}  // namespace ui
