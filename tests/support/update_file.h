#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

// One frame: the 2-byte big-endian payload length, then the payload.
Bytes Frame(const Bytes& payload);
// Frames laid end to end, as an update image holds them.
Bytes ImageOfFrames(const std::vector<Bytes>& payloads);
// The frames of a well-formed image, one by one.
std::vector<Bytes> FramesOf(const Bytes& image);
// `frames` with every frame that repeats the one before it left out: the
// frames a device took, each counted once however many copies it took.
std::vector<Bytes> WithoutRepeats(const std::vector<Bytes>& frames);
// A payload of `length` bytes that differ from frame to frame (`seed`).
Bytes Payload(std::size_t length, std::uint8_t seed);

// "0003AABBCC" (pairs of hex digits, either case, no separators) to its
// bytes; a test failure for text that is not such pairs.
Bytes BytesOfHex(const std::string& hex);

// Writes `image` as an update file (upper-case hex pairs, no separators)
// and returns `path`.
std::string WriteUpdateFile(const std::string& path, const Bytes& image);
// Writes arbitrary text, for files that are not well formed.
std::string WriteTextFile(const std::string& path, const std::string& text);
// The whole file as it is, or "" when it cannot be read.
std::string ReadTextFile(const std::string& path);

}  // namespace test_support
