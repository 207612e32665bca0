#include "ui/update_file_check.h"

#include <QFile>

namespace ui {

std::optional<qint64> UpdateFileLength(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  qint64 length = file.size();
  file.close();
  return length;
}

}  // namespace ui
