#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An update file is a text of hexadecimal digit pairs; the pairs are the bytes
// of the image, and the image is a row of frames: a 2-byte big-endian payload
// length L (at most 276) followed by L payload bytes.
constexpr int kMaxFramePayload = 276;

struct UpdateImage {
  std::vector<std::uint8_t> bytes;
};

// Where a frame starts and how long its payload is.
struct FrameSpan {
  std::size_t offset = 0;
  int payloadLength = 0;
  std::size_t size() const { return 2 + static_cast<std::size_t>(payloadLength); }
};

// Outcome of checking an image: ok, or the first defect found.
struct ImageCheck {
  enum class Defect { None, NonHexCharacter, FrameLength };
  Defect defect = Defect::None;
  std::size_t offset = 0;   // file offset of the bad character, or image offset of the bad frame
  int payloadLength = -1;   // the bad frame's L; -1 when no complete length field is left
  bool ok() const { return defect == Defect::None; }
};

// Decodes the hexadecimal text into `image` (text.size() must be even).
// Returns the check of every character; the image is complete either way.
ImageCheck DecodeHexText(const std::string& text, UpdateImage& image);

// Checks the frame at `offset`: its length field and payload lie inside the
// image and L is at most 276.
ImageCheck CheckFrameAt(const UpdateImage& image, std::size_t offset, FrameSpan& frame);

// Checks that the frames cover the whole image without gap or remainder.
ImageCheck CheckAllFrames(const UpdateImage& image);
