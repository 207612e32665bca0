#include "tools/sim/response_script.h"

#include <cctype>

namespace sim {
namespace {

std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

std::optional<ResponseStep> ParseStep(std::string text, std::string& reason) {
  ResponseStep step;
  text = Trim(text);
  if (!text.empty() && (text[0] == 'd' || text[0] == 'D')) {
    std::size_t colon = text.find(':');
    std::string number = colon == std::string::npos ? std::string() : text.substr(1, colon - 1);
    if (number.empty() || number.size() > 7 || number.find_first_not_of("0123456789") != std::string::npos) {
      reason = "a delay is written dMS: with the milliseconds in decimal, e.g. d500:11";
      return std::nullopt;
    }
    step.delayMs = std::stoi(number);
    text = Trim(text.substr(colon + 1));
  }
  if (text == "-") return step;
  if (text.empty()) {
    reason = "empty step (write - for silence)";
    return std::nullopt;
  }
  std::optional<Bytes> bytes = ParseHexByteList(text);
  if (!bytes) {
    reason = "bytes are hex pairs separated by blanks, e.g. FF FF 11";
    return std::nullopt;
  }
  step.bytes = std::move(*bytes);
  return step;
}

}  // namespace

bool ResponseStep::Accepts() const {
  for (std::uint8_t byte : bytes) {
    if (byte == 0xFF) continue;
    return byte == 0x11 || byte == 0x33;
  }
  return false;
}

std::optional<ResponseScript> ResponseScript::Parse(const std::string& text, std::string* error) {
  std::vector<ResponseStep> steps;
  if (Trim(text).empty()) return ResponseScript();
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::string reason;
    std::optional<ResponseStep> step = ParseStep(piece, reason);
    if (!step) {
      if (error) *error = "response step " + std::to_string(steps.size() + 1) + " \"" + Trim(piece) + "\": " + reason;
      return std::nullopt;
    }
    steps.push_back(std::move(*step));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ResponseScript(std::move(steps));
}

ResponseStep ResponseScript::Next() {
  if (next_ < steps_.size()) return steps_[next_++];
  ++next_;
  return ResponseStep{0, {0x11}};
}

}  // namespace sim
