#include "ui/update_file_check.h"

#include <QFile>

#include "platform/read_only_file.h"

namespace ui {

std::optional<qint64> UpdateFileLength(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  // The link's own way of opening it: a named pipe typed into the field
  // must not freeze the window on its open.
  platform::ReadOnlyFile file(QFile::encodeName(path).toStdString());
  if (!file.IsOpen()) return std::nullopt;
  return file.Length();
}

}  // namespace ui
