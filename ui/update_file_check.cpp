#include "ui/update_file_check.h"

#include "platform/read_only_file.h"

namespace ui {

std::optional<long long> UpdateFileLength(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // The link's own way of opening it: a named pipe typed into the field
  // must not freeze the window on its open.
  platform::ReadOnlyFile file(path);
  if (!file.IsOpen()) return std::nullopt;
  return file.Length();
}

}  // namespace ui
