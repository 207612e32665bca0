// The update file's text as anybody may hand it over: decoding and the
// frame checks must neither crash nor accept an image the transfer cannot
// send frame by frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "link/update_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size & ~std::size_t{1});  // the loader refuses odd sizes
  UpdateImage image;
  ImageCheck check = DecodeHexText(text, image);
  if (image.bytes.size() != text.size() / 2) std::abort();
  if (!check.ok()) return 0;
  check = CheckAllFrames(image);
  if (!check.ok()) return 0;
  // Accepted: walking the frames as the transfer does ends exactly at the end.
  std::size_t offset = 0;
  while (offset < image.bytes.size()) {
    FrameSpan frame;
    if (!CheckFrameAt(image, offset, frame).ok() || frame.payloadLength > kMaxFramePayload) std::abort();
    offset += frame.size();
  }
  if (offset != image.bytes.size()) std::abort();
  return 0;
}
