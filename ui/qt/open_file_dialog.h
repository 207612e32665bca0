#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace ui {

// Asks for an existing update file ("Encrypted Update (*.enc)", default
// extension "enc"). Returns the full path, or nothing when the user cancels.
std::optional<QString> ChooseUpdateFile(QWidget* owner);

}  // namespace ui
