#pragma once

#include <optional>
#include <string>

#include "tools/sim/hex_bytes.h"

namespace sim {

// What the simulator expects the tool to deliver.
struct ImageExpectation {
  std::optional<std::size_t> byteCount;  // --expect-bytes
  std::optional<Bytes> image;            // --expect-file, decoded
};

enum class ImageVerdict { kComplete, kIncomplete, kMismatch };

struct ImageCheck {
  ImageVerdict verdict;
  std::string text;  // one line for the user
};

// Judges the accepted image. Without an expectation any non-empty image is
// complete.
ImageCheck CheckImage(const ImageExpectation& expected, const Bytes& accepted);

}  // namespace sim
