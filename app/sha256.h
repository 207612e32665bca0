#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// SHA-256, for the fingerprint of an update file in the device records and
// in --check: the same file gives the same 64 hexadecimal digits anywhere.
class Sha256 {
 public:
  Sha256();
  void Add(const void* data, std::size_t length);
  void Add(std::string_view text) { Add(text.data(), text.size()); }
  // The digest of everything added; the object is used up afterwards.
  std::array<std::uint8_t, 32> Finish();

 private:
  void Compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> block_{};
  std::size_t blockUsed_ = 0;
  std::uint64_t totalBytes_ = 0;
};

// The digest of `data` as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view data);
