#include "tools/sim/device_protocol.h"

namespace sim {
namespace {
constexpr std::uint8_t kRequest = 0xF0;
constexpr std::uint8_t kConfirmation = 0xF1;
}  // namespace

DeviceProtocol::DeviceProtocol(HandshakeSettings handshake, ResponseScript script)
    : handshake_(std::move(handshake)), script_(std::move(script)) {}

void DeviceProtocol::PowerCycle() {
  phase_ = Phase::kHandshake;
  requestsSinceOn_ = 0;
  answered_ = false;
  partialFrame_.clear();
}

void DeviceProtocol::SwitchedOn() {
  PowerCycle();
  requestsSinceOn_ = handshake_.powerCycleRequests;
}

Reaction DeviceProtocol::OnByte(std::uint8_t byte) {
  return phase_ == Phase::kHandshake ? OnHandshakeByte(byte) : OnFrameByte(byte);
}

Bytes DeviceProtocol::HandshakeAnswer() const {
  if (handshake_.rawAnswer) return *handshake_.rawAnswer;
  return {0xFE, handshake_.major, handshake_.minor, handshake_.deviceId, 0xFF};
}

Reaction DeviceProtocol::OnHandshakeByte(std::uint8_t byte) {
  Reaction reaction;
  if (byte == kRequest) {
    ++requestsSeen_;
    ++requestsSinceOn_;
    if (requestsSinceOn_ <= handshake_.powerCycleRequests) {
      reaction.note = "request " + std::to_string(requestsSinceOn_) + " ignored: device still switched off";
    } else if (handshake_.silent) {
      reaction.note = "request " + std::to_string(requestsSinceOn_) + " left unanswered";
    } else {
      answered_ = true;
      reaction.delayMs = handshake_.answerDelayMs;
      reaction.bytes = HandshakeAnswer();
      reaction.note = "request " + std::to_string(requestsSinceOn_) + " answered";
    }
  } else if (byte == kConfirmation && answered_) {
    phase_ = Phase::kFrames;
    partialFrame_.clear();
    reaction.note = "handshake confirmed, waiting for frames";
  } else {
    reaction.note = "byte ignored during the handshake";
  }
  return reaction;
}

Reaction DeviceProtocol::OnFrameByte(std::uint8_t byte) {
  partialFrame_.push_back(byte);
  if (partialFrame_.size() < 2) return {};
  std::size_t payloadLength = (std::size_t{partialFrame_[0]} << 8) | partialFrame_[1];
  if (partialFrame_.size() < payloadLength + 2) return {};

  Bytes frame = std::move(partialFrame_);
  partialFrame_.clear();
  ResponseStep step = script_.Next();
  Reaction reaction;
  reaction.delayMs = step.delayMs;
  reaction.bytes = step.bytes;
  reaction.note = "frame " + std::to_string(frames_.size()) + " (L=" + std::to_string(payloadLength) + ") ";
  if (step.Accepts()) {
    acceptedImage_.insert(acceptedImage_.end(), frame.begin(), frame.end());
    acceptedFrames_.push_back(frame);
    reaction.note += "accepted";
  } else {
    reaction.note += step.bytes.empty() ? "left unanswered" : "refused";
  }
  frames_.push_back(std::move(frame));
  return reaction;
}

}  // namespace sim
