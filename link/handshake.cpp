// One attempt at the bootloader handshake: F0 out, the five-byte answer
// FE major minor id FF back within 50 ms, F1 out to confirm.
#include <algorithm>
#include <array>

#include "link/communication_com.h"
#include "link/log_sources.h"

namespace {

constexpr std::uint8_t kRequest = 0xF0;
constexpr std::uint8_t kConfirm = 0xF1;
constexpr std::uint8_t kAnswerFirst = 0xFE;
constexpr std::uint8_t kAnswerLast = 0xFF;
constexpr int kAnswerLength = 5;
constexpr int kReceiveBufferSize = 32;
constexpr int kShortestAnswerWaitMs = 50;
constexpr int kAnswerWaitMarginMs = 25;
constexpr int kAfterConfirmWaitMs = 25;
constexpr int kBitsPerByteOnTheLine = 10;  // start bit, 8 data bits, stop bit

}  // namespace

int HandshakeAnswerWaitMs(int baudRate) {
  // The request and the five-byte answer must fit on the line: at 600 baud
  // they take 100 ms, at 110 baud over half a second. Some drivers report a
  // write done before its last byte has left, so the request counts too.
  if (baudRate <= 0) return kShortestAnswerWaitMs;
  const long long bits = static_cast<long long>(1 + kAnswerLength) * kBitsPerByteOnTheLine;
  const long long wireMs = (bits * 1000 + baudRate - 1) / baudRate;
  return std::max(kShortestAnswerWaitMs, static_cast<int>(wireMs) + kAnswerWaitMarginMs);
}

int CCommunication_COM::COM_SynchroniseBootloader() {
  LogLine(4, log_source::kLinkText, "COM_SynchroniseBootloader()");
  if (!m_hCom.IsOpen()) {
    Fail(2, log_source::kLinkText, 0, "~COM_SynchroniseBootloader() no connection");
    return -1;
  }

  const std::uint8_t request = kRequest;
  if (int error = m_hCom.Write(&request, 1); error != 0) {
    Fail(2, log_source::kLinkText, error, "~COM_SynchroniseBootloader() error %i in WriteFile()", error);
    return -2;
  }
  LogBytes(4, &request, 1, log_source::kBytesSent);

  // The answer is judged on what has arrived when the pause is over; late
  // bytes are read by the next attempt.
  WaitPumpingMessages(HandshakeAnswerWaitMs(m_settings.baudRate));

  std::array<std::uint8_t, kReceiveBufferSize> received{};
  int count = 0;
  if (int error = m_hCom.BytesWaiting(count); error != 0) {
    Fail(2, log_source::kLinkText, error, "~COM_SynchroniseBootloader() error %i in ClearCommError()", error);
    return -3;
  }
  if (count < 1) {
    Fail(2, log_source::kLinkText, 0, "~COM_SynchroniseBootloader() nothing received");
    return -4;
  }
  if (count > kReceiveBufferSize) {
    (void)m_hCom.Purge();
    Fail(2, log_source::kLinkText, 0, "~COM_SynchroniseBootloader() to much bytes received (%i)", count);
    return -5;
  }
  if (int error = m_hCom.Read(received.data(), count); error != 0) {
    Fail(2, log_source::kLinkText, error, "~COM_SynchroniseBootloader() error %i in ReadFile()", error);
    return -6;
  }
  LogBytes(3, received.data(), count, log_source::kBytesReceived);

  if (count != kAnswerLength) {
    Fail(2, log_source::kLinkText, 0, "~COM_SynchroniseBootloader() wrong number of byte received (%i)", count);
    return -7;
  }
  if (received[0] != kAnswerFirst || received[4] != kAnswerLast) {
    Fail(2, log_source::kLinkText, 0, "~COM_SynchroniseBootloader() data- or format-error");
    return -8;
  }
  m_info.byVersionMajor = received[1];
  m_info.byVersionMinor = received[2];
  m_info.byDeviceId = received[3];

  const std::uint8_t confirm = kConfirm;
  if (int error = m_hCom.Write(&confirm, 1); error != 0) {
    Fail(2, log_source::kLinkText, error, "~COM_SynchroniseBootloader() error %i in WriteFile()", error);
    return -9;
  }
  LogBytes(4, &confirm, 1, log_source::kBytesSent);
  WaitPumpingMessages(kAfterConfirmWaitMs);

  LogLine(2, log_source::kLinkSuccess, "~COM_SynchroniseBootloader()");
  return 0;
}
