#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/sim/hex_bytes.h"
#include "tools/sim/response_script.h"

namespace sim {

// How the simulated bootloader answers the handshake request 0xF0.
struct HandshakeSettings {
  int powerCycleRequests = 0;  // requests ignored before the first answer
  std::uint8_t major = 1;
  std::uint8_t minor = 0;
  std::uint8_t deviceId = 1;
  std::optional<Bytes> rawAnswer;  // replaces FE major minor id FF
  int answerDelayMs = 0;
  bool silent = false;  // never answer
};

// Bytes to send after a pause, and a line for the byte log.
struct Reaction {
  std::optional<int> delayMs;  // set when there is something to send or a pause of silence
  Bytes bytes;
  std::string note;
};

// The bootloader's side of the wire, without any I/O or clock: fed the
// tool's bytes one at a time, it says what to send back.
//   power-up:  0xF0 requests, the first `powerCycleRequests` ignored, each
//              later one answered; 0xF1 after an answer confirms.
//   frames:    2-byte big-endian payload length L, then L bytes; each whole
//              frame consumes one step of the response script.
class DeviceProtocol {
 public:
  DeviceProtocol(HandshakeSettings handshake, ResponseScript script);

  Reaction OnByte(std::uint8_t byte);
  // The device is switched off and on: back to waiting for requests. What
  // was received so far and the position in the script stay.
  void PowerCycle();
  // Switched on after having been away altogether (a device powered over
  // its cable, plugged in again): the bootloader runs from power-on and
  // answers the first request.
  void SwitchedOn();

  int HandshakeRequestsSeen() const { return requestsSeen_; }
  bool Confirmed() const { return phase_ == Phase::kFrames; }
  const std::vector<Bytes>& ReceivedFrames() const { return frames_; }
  const Bytes& AcceptedImage() const { return acceptedImage_; }
  // Every frame the device took, in order; a copy taken again is listed again.
  const std::vector<Bytes>& AcceptedFrames() const { return acceptedFrames_; }
  // True when the next byte would be the first of a frame.
  bool AtFrameStart() const { return phase_ == Phase::kFrames && partialFrame_.empty(); }

 private:
  enum class Phase { kHandshake, kFrames };

  Reaction OnHandshakeByte(std::uint8_t byte);
  Reaction OnFrameByte(std::uint8_t byte);
  Bytes HandshakeAnswer() const;

  HandshakeSettings handshake_;
  ResponseScript script_;
  Phase phase_ = Phase::kHandshake;
  int requestsSeen_ = 0;
  int requestsSinceOn_ = 0;
  bool answered_ = false;
  Bytes partialFrame_;
  std::vector<Bytes> frames_;
  Bytes acceptedImage_;
  std::vector<Bytes> acceptedFrames_;
};

}  // namespace sim
