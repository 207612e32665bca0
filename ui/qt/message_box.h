#pragma once

#include <QString>

#include <memory>

#include "ui/face.h"

class QMessageBox;
class QWidget;

namespace ui {

// A standard box with the application name as caption and an OK button,
// modal to `owner`'s window. Waits until the user confirms it.
void ShowMessageBox(QWidget* owner, const QString& text, MessageIcon icon);

// The box itself, not yet shown (for renderings of the window).
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& text, MessageIcon icon);

// The caption of every box: the executable's file name without extension.
QString ApplicationName();

}  // namespace ui
