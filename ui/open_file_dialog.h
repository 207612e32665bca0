#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ui {

// Asks for an existing update file ("Encrypted Update (*.enc)", default
// extension "enc"). Returns the full path, or nothing when the user cancels.
std::optional<QString> ChooseUpdateFile(QWidget* owner);

// Replaces the dialog with `chooser` (tests answer it); an empty function
// restores the real dialog.
void SetUpdateFileChooser(std::function<std::optional<QString>(QWidget* owner)> chooser);

}  // namespace ui
