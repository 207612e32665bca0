#include "tests/support/update_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tools/sim/hex_bytes.h"

namespace test_support {

Bytes Frame(const Bytes& payload) {
  Bytes frame;
  frame.reserve(payload.size() + 2);
  frame.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
  frame.push_back(static_cast<std::uint8_t>(payload.size() & 0xFF));
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

Bytes ImageOfFrames(const std::vector<Bytes>& payloads) {
  Bytes image;
  for (const Bytes& payload : payloads) {
    Bytes frame = Frame(payload);
    image.insert(image.end(), frame.begin(), frame.end());
  }
  return image;
}

std::vector<Bytes> FramesOf(const Bytes& image) {
  std::vector<Bytes> frames;
  for (std::size_t at = 0; at + 2 <= image.size();) {
    const std::size_t size = 2 + ((std::size_t{image[at]} << 8) | image[at + 1]);
    frames.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(at),
                        image.begin() + static_cast<std::ptrdiff_t>(std::min(at + size, image.size())));
    at += size;
  }
  return frames;
}

std::vector<Bytes> WithoutRepeats(const std::vector<Bytes>& frames) {
  std::vector<Bytes> once;
  for (const Bytes& frame : frames) {
    if (once.empty() || once.back() != frame) once.push_back(frame);
  }
  return once;
}

Bytes Payload(std::size_t length, std::uint8_t seed) {
  Bytes payload(length);
  for (std::size_t i = 0; i < length; ++i) payload[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
  return payload;
}

Bytes BytesOfHex(const std::string& hex) {
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  Bytes bytes;
  if (hex.size() % 2 != 0) ADD_FAILURE() << "an odd number of hex digits: " << hex;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = digit(hex[i]);
    const int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) {
      ADD_FAILURE() << "not a pair of hex digits at " << i << ": " << hex;
      return bytes;
    }
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

std::string WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) ADD_FAILURE() << "cannot write " << path;
  return path;
}

std::string WriteUpdateFile(const std::string& path, const Bytes& image) {
  return WriteTextFile(path, sim::EncodeHexText(image));
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace test_support
