#include "link/update_file.h"

#include <cerrno>
#include <climits>
#include <new>

#include "platform/read_only_file.h"

// The image's sizes and offsets are ints; the cap keeps them so.
static_assert(kMaxUpdateFileBytes <= INT_MAX);

UpdateFileLoad LoadUpdateFile(const std::string& path, UpdateImage& image) {
  UpdateFileLoad load;
  platform::ReadOnlyFile file(path);
  if (!file.IsOpen()) {
    load.outcome = UpdateFileLoad::Outcome::CannotOpen;
    load.systemError = file.Error();
    return load;
  }
  load.length = file.Length();
  if (load.length > kMaxUpdateFileBytes) {
    load.outcome = UpdateFileLoad::Outcome::TooLarge;
    return load;
  }
  if (load.length % 2 != 0) {
    load.outcome = UpdateFileLoad::Outcome::OddLength;
    return load;
  }
  std::string text;
  try {
    text.resize(static_cast<std::size_t>(load.length));
    image.bytes.reserve(text.size() / 2 + 1);
  } catch (const std::bad_alloc&) {
    load.outcome = UpdateFileLoad::Outcome::NoMemory;
    load.systemError = ENOMEM;
    return load;
  }
  if (!file.ReadAll(text)) {
    load.outcome = UpdateFileLoad::Outcome::ReadFailed;
    load.systemError = file.Error();
    return load;
  }
  // Half an update leaves the device without working firmware, so the whole
  // image is checked before the first frame goes out.
  load.check = DecodeHexText(text, image);
  if (load.check.ok()) load.check = CheckAllFrames(image);
  if (!load.check.ok()) load.outcome = UpdateFileLoad::Outcome::Malformed;
  return load;
}
