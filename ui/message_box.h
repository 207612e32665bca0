#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace ui {

enum class MessageIcon { None, Exclamation };

// One message box as the program asks for it.
struct ShownMessage {
  QString caption;
  QString text;
  MessageIcon icon = MessageIcon::None;
  QWidget* owner = nullptr;
};

// Every message box of the window goes through here: a standard box with the
// application name as caption and an OK button, modal to `owner`'s window.
// Waits until the user confirms it.
void ShowMessageBox(QWidget* owner, const QString& text, MessageIcon icon = MessageIcon::Exclamation);

// The box itself, not yet shown (for renderings of the window).
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& text, MessageIcon icon);

// Replaces the box with `observer` (tests read the text without a box that
// waits); an empty function restores the real box.
void SetMessageBoxObserver(std::function<void(const ShownMessage&)> observer);

// The caption of every box: the executable's file name without extension.
QString ApplicationName();

}  // namespace ui
