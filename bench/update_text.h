#pragma once

// The update file the benchmarks send: whole frames of the largest payload,
// so the protocol's pauses (11 ms per frame) dominate and can be compared.
#include <string>

namespace bench {

constexpr int kFramePayload = 276;
constexpr int kImageBytes = 64 * 1024;
constexpr int kFrames = kImageBytes / (kFramePayload + 2);  // 235

// The hexadecimal text of kFrames frames of kFramePayload bytes.
inline std::string UpdateText() {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (int f = 0; f < kFrames; ++f) {
    text += "0114";
    for (int i = 0; i < kFramePayload; ++i) {
      const unsigned byte = static_cast<unsigned>((f * 31 + i * 7) & 0xFF);
      text += digits[byte >> 4];
      text += digits[byte & 15];
    }
  }
  return text;
}

}  // namespace bench
