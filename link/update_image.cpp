#include "link/update_image.h"

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ImageCheck DecodeHexText(const std::string& text, UpdateImage& image) {
  ImageCheck check;
  image.bytes.assign(text.size() / 2, 0);
  for (std::size_t i = 0; i < image.bytes.size(); ++i) {
    int high = HexDigitValue(text[2 * i]);
    int low = HexDigitValue(text[2 * i + 1]);
    if ((high < 0 || low < 0) && check.ok()) {
      check.defect = ImageCheck::Defect::NonHexCharacter;
      check.offset = (high < 0) ? 2 * i : 2 * i + 1;
    }
    image.bytes[i] = static_cast<std::uint8_t>(((high < 0 ? 0 : high) << 4) | (low < 0 ? 0 : low));
  }
  return check;
}

ImageCheck CheckFrameAt(const UpdateImage& image, std::size_t offset, FrameSpan& frame) {
  ImageCheck check;
  frame.offset = offset;
  const std::size_t size = image.bytes.size();
  if (offset + 2 > size) {
    // Not even a whole length field is left.
    check.defect = ImageCheck::Defect::FrameLength;
    check.offset = offset;
    check.payloadLength = -1;
    frame.payloadLength = -1;
    return check;
  }
  frame.payloadLength = (image.bytes[offset] << 8) | image.bytes[offset + 1];
  if (frame.payloadLength > kMaxFramePayload || offset + frame.size() > size) {
    check.defect = ImageCheck::Defect::FrameLength;
    check.offset = offset;
    check.payloadLength = frame.payloadLength;
  }
  return check;
}

ImageCheck CheckAllFrames(const UpdateImage& image) {
  std::size_t offset = 0;
  do {
    FrameSpan frame;
    ImageCheck check = CheckFrameAt(image, offset, frame);
    if (!check.ok()) return check;
    offset += frame.size();
  } while (offset < image.bytes.size());
  return {};
}
