#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/sim/hex_bytes.h"

namespace sim {

// What the simulated bootloader does with one received frame.
struct ResponseStep {
  int delayMs = 0;  // pause before the first byte goes out
  Bytes bytes;      // empty: silence
  // The device took the frame: its first byte that is not 0xFF is 0x11 or
  // 0x33 (0xFF is never a response, so the tool reads past it).
  bool Accepts() const;
};

// Steps are consumed one per received frame, resends included; once they
// run out every frame is answered 0x11.
class ResponseScript {
 public:
  ResponseScript() = default;
  explicit ResponseScript(std::vector<ResponseStep> steps) : steps_(std::move(steps)) {}

  // "11,22,d500:11,-,FF FF 11": comma-separated steps, each hex bytes
  // separated by blanks or "-" for silence, optionally prefixed "dMS:".
  // nullopt with a readable reason in `error` when the text is malformed.
  static std::optional<ResponseScript> Parse(const std::string& text, std::string* error = nullptr);

  ResponseStep Next();
  std::size_t StepsUsed() const { return next_; }

 private:
  std::vector<ResponseStep> steps_;
  std::size_t next_ = 0;
};

}  // namespace sim
