#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

// "FE 01 00 01 FF" (pairs of hex digits separated by blanks) to bytes; an
// empty or blank text gives no bytes. nullopt when a token is not one byte.
std::optional<Bytes> ParseHexByteList(const std::string& text);

// The text of an update file (hex digit pairs, no separators; line breaks
// and blanks around it are tolerated) to the image bytes it stands for.
std::optional<Bytes> DecodeHexText(const std::string& text);

// Upper-case pairs without separators, as an update file holds them.
std::string EncodeHexText(const Bytes& bytes);

// "FE 01 00" for logs and messages.
std::string FormatHexBytes(const std::uint8_t* data, std::size_t count);
inline std::string FormatHexBytes(const Bytes& bytes) { return FormatHexBytes(bytes.data(), bytes.size()); }

}  // namespace sim
