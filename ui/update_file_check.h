#pragma once

#include <QString>

#include <optional>

namespace ui {

// The length of the file at `path`, opened for reading the way the link will
// read it; nothing when it cannot be opened (missing, a folder, no right).
std::optional<qint64> UpdateFileLength(const QString& path);

}  // namespace ui
