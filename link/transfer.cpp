// The update transfer: decode the file into frames, then send them one by
// one; the bootloader answers each frame with one byte.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <new>

#include "link/communication_com.h"
#include "link/log_sources.h"
#include "link/update_image.h"
#include "platform/clock.h"
#include "platform/read_only_file.h"

namespace {

constexpr std::uint8_t kAccepted = 0x11;
constexpr std::uint8_t kAcceptedNotValidDevice = 0x33;
constexpr std::uint8_t kChecksumError = 0x22;
constexpr std::uint8_t kNotReady = 0xFE;
constexpr std::uint8_t kNothing = 0xFF;

constexpr int kPauseAfterFrameMs = 10;
constexpr int kResponseDeadlineMs = 2500;
constexpr int kPollPauseMs = 1;
constexpr int kPauseAfterAcceptMs = 1;
constexpr int kMaxFailuresInARow = 3;  // the fourth ends the transfer

int Percent(std::size_t offset, std::size_t size) {
  return size == 0 ? 0 : static_cast<int>(static_cast<unsigned long long>(offset) * 100 / size);
}

}  // namespace

int CCommunication_COM::COM_UpdateAVR(std::string path, ProgressSink* progress) {
  LogLine(4, log_source::kLinkText, "COM_UpdateAVR(%s)", path.c_str());
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetPos(0);
  }
  m_bNotValidDevice = false;
  if (!m_hCom.IsOpen()) {
    Fail(2, log_source::kLinkText, 0, "~COM_UpdateAVR() no connection");
    return -1;
  }

  UpdateImage image;
  ImageCheck check;
  {
    // Open only for the decoding.
    platform::ReadOnlyFile file(path);
    if (!file.IsOpen()) {
      Fail(4, log_source::kLinkText, file.Error(), "~COM_UpdateAVR() - file in use");
      return -2;
    }
    const long long length = file.Length();
    if (length % 2 != 0 || length > INT_MAX) {
      Fail(4, log_source::kLinkSuccess, 0, "~COM_UpdateAVR() - wrong filesize (%lld)", length);
      return -3;
    }
    std::string text;
    try {
      text.resize(static_cast<std::size_t>(length));
      image.bytes.reserve(text.size() / 2 + 1);
    } catch (const std::bad_alloc&) {
      Fail(4, log_source::kLinkText, ENOMEM, "~COM_UpdateAVR() - no heap memory available");
      return -4;
    }
    if (!file.ReadAll(text)) {
      Fail(4, log_source::kLinkText, file.Error(), "~COM_UpdateAVR() - file read error (%i)", file.Error());
      return -5;
    }
    check = DecodeHexText(text, image);
  }

  // Half an update leaves the device without working firmware, so the whole
  // image is checked before the first frame goes out.
  if (check.ok()) check = CheckAllFrames(image);
  if (!check.ok()) {
    COM_Close();
    if (check.defect == ImageCheck::Defect::NonHexCharacter) {
      Fail(4, log_source::kLinkText, 0, "~COM_UpdateAVR() - format error (no hexadecimal digit at file offset %zu)",
           check.offset);
    } else {
      Fail(4, log_source::kLinkText, 0, "~COM_UpdateAVR() - format error (length %i)", check.payloadLength);
    }
    return -6;
  }

  const std::size_t imageSize = image.bytes.size();
  std::size_t offset = 0;
  int frameNumber = 0;
  int failures = 0;
  for (;;) {
    FrameSpan frame;
    CheckFrameAt(image, offset, frame);  // cannot fail: every frame was checked above
    LogLine(4, log_source::kLinkText, "COM_UpdateAVR() - send frame %i (%zu, 0x%.4X)", frameNumber, offset,
            static_cast<unsigned>(frame.payloadLength));

    const std::uint8_t* frameBytes = image.bytes.data() + offset;
    const int frameSize = static_cast<int>(frame.size());
    if (int error = m_hCom.Write(frameBytes, frameSize); error != 0) {
      COM_Close();
      Fail(2, log_source::kLinkText, error, "~COM_UpdateAVR() error %i in WriteFile()", error);
      return -7;
    }
    LogBytes(4, frameBytes, frameSize, log_source::kBytesSent);
    WaitPumpingMessages(kPauseAfterFrameMs);

    const auto deadline = platform::Clock::now() + std::chrono::milliseconds(kResponseDeadlineMs);
    std::uint8_t response = kNothing;
    do {
      int waiting = 0;
      if (int error = m_hCom.BytesWaiting(waiting); error != 0) {
        COM_Close();
        Fail(2, log_source::kLinkText, error, "~COM_UpdateAVR() error %i in ClearCommError()", error);
        return -8;
      }
      if (waiting >= 1) {
        if (int error = m_hCom.Read(&response, 1); error != 0) {
          COM_Close();
          Fail(2, log_source::kLinkText, error, "~COM_UpdateAVR() error %i in ReadFile()", error);
          return -9;
        }
        LogBytes(3, &response, 1, log_source::kBytesReceived);
      } else {
        response = kNothing;
        WaitForResponse(kPollPauseMs);
      }
      // 0xFF is never a response: the wait goes on until another byte comes.
    } while (response == kNothing && platform::Clock::now() <= deadline);

    if (response == kNotReady) {
      COM_Close();
      Fail(4, log_source::kLinkText, 0, "~COM_UpdateAVR() - bootloader not ready (recv. 0x55)");
      return -99;
    }
    if (response == kAccepted || response == kAcceptedNotValidDevice) {
      if (response == kAcceptedNotValidDevice) m_bNotValidDevice = true;
      ++frameNumber;
      offset += frame.size();
      failures = 0;
      WaitPumpingMessages(kPauseAfterAcceptMs);
    } else {
      if (response == kChecksumError) {
        LogLine(4, log_source::kLinkText, "COM_UpdateAVR() - CRC error");
      } else {
        LogLine(4, log_source::kLinkText, "COM_UpdateAVR() - timeout (%X)", response);
      }
      if (++failures > kMaxFailuresInARow) {
        COM_Close();
        Fail(4, log_source::kLinkText, 0, "~COM_UpdateAVR() - too many errors");
        return -10;
      }
    }
    if (progress) progress->SetPos(Percent(offset, imageSize));
    if (offset >= imageSize) {
      COM_Close();
      if (progress) progress->SetPos(100);
      LogLine(4, log_source::kLinkText, "~COM_UpdateAVR() - done");
      return 0;
    }
  }
}
