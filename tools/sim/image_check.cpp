#include "tools/sim/image_check.h"

#include <algorithm>

namespace sim {
namespace {

std::string Count(std::size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

}  // namespace

ImageCheck CheckImage(const ImageExpectation& expected, const Bytes& accepted) {
  if (expected.image) {
    const Bytes& image = *expected.image;
    std::size_t common = std::min(image.size(), accepted.size());
    auto differ = std::mismatch(image.begin(), image.begin() + common, accepted.begin());
    if (differ.first != image.begin() + common) {
      std::size_t at = static_cast<std::size_t>(differ.first - image.begin());
      return {ImageVerdict::kMismatch, "image differs from the expected file at byte " + std::to_string(at) + " (expected " +
                                           FormatHexBytes(&*differ.first, 1) + ", received " +
                                           FormatHexBytes(&*differ.second, 1) + ")"};
    }
    if (accepted.size() > image.size()) {
      return {ImageVerdict::kMismatch, "received " + Count(accepted.size()) + ", more than the expected file's " +
                                           Count(image.size())};
    }
    if (accepted.size() < image.size()) {
      return {ImageVerdict::kIncomplete, "received " + Count(accepted.size()) + " of " + Count(image.size())};
    }
    return {ImageVerdict::kComplete, "received the expected image (" + Count(accepted.size()) + ")"};
  }
  if (expected.byteCount) {
    std::size_t want = *expected.byteCount;
    if (accepted.size() > want) {
      return {ImageVerdict::kMismatch, "received " + Count(accepted.size()) + ", more than the expected " + Count(want)};
    }
    if (accepted.size() < want) {
      return {ImageVerdict::kIncomplete, "received " + Count(accepted.size()) + " of " + Count(want)};
    }
    return {ImageVerdict::kComplete, "received the expected " + Count(want)};
  }
  if (accepted.empty()) return {ImageVerdict::kIncomplete, "no frame was accepted"};
  return {ImageVerdict::kComplete, "received " + Count(accepted.size())};
}

}  // namespace sim
