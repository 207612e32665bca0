#include "tests/support/update_file.h"

#include <gtest/gtest.h>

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

Bytes Payload(std::size_t length, std::uint8_t seed) {
  Bytes payload(length);
  for (std::size_t i = 0; i < length; ++i) payload[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
  return payload;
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
