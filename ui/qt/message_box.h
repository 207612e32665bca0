#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "ui/face.h"

class QMessageBox;
class QWidget;

namespace ui {

// A standard box with the application name as caption and an OK button,
// modal to `owner`'s window. Waits until the user confirms it. Ctrl+C in the
// box copies it to the clipboard (MessageBoxCopyText).
void ShowMessageBox(QWidget* owner, const QString& text, MessageIcon icon);

// The box itself, not yet shown (for renderings of the window).
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& text, MessageIcon icon);

// What Ctrl+C copies from a box, as a Windows message box copies itself:
// caption, text and the buttons' texts, each part after a line of dashes.
QString MessageBoxCopyText(const QString& caption, const QString& text, const QStringList& buttons);

// The caption of every box: the executable's file name without extension.
QString ApplicationName();

}  // namespace ui
