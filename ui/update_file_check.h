#pragma once

#include <optional>
#include <string>

namespace ui {

// The length of the file at `path` (UTF-8), opened for reading the way the
// link will read it; nothing when it cannot be opened (missing, a folder, no
// right).
std::optional<long long> UpdateFileLength(const std::string& path);

}  // namespace ui
