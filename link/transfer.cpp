// The update transfer: decode the file into frames, then send them one by
// one; the bootloader answers each frame with one byte.
#include <cstdint>

#include "link/communication_com.h"
#include "link/log_sources.h"
#include "link/update_file.h"
#include "platform/clock.h"
#include "platform/termination.h"

namespace {

constexpr std::uint8_t kAccepted = 0x11;
constexpr std::uint8_t kAcceptedNotValidDevice = 0x33;
constexpr std::uint8_t kChecksumError = 0x22;
constexpr std::uint8_t kNotReady = 0xFE;
constexpr std::uint8_t kNothing = 0xFF;

constexpr int kPauseAfterFrameMs = 10;
constexpr int kResponseDeadlineMs = VELTRONA_RESPONSE_DEADLINE_MS;  // 2500 unless a build sets it
constexpr int kPollPauseMs = 1;
constexpr int kPauseAfterAcceptMs = 1;
constexpr int kMostFailedSendsOfOneFrame = 4;  // the fourth failure in a row ends the transfer

int Percent(std::size_t offset, std::size_t size) {
  return size == 0 ? 0 : static_cast<int>(static_cast<unsigned long long>(offset) * 100 / size);
}

}  // namespace

bool CCommunication_COM::StoppedOnRequest() {
  if (!platform::TerminationRequested()) return false;
  COM_Close();
  Fail(4, log_source::kLinkText, 0, "~COM_UpdateAVR() - stopped on request");
  return true;
}

int CCommunication_COM::COM_UpdateAVR(std::string path, ProgressSink* progress) {
  LogLine(4, log_source::kLinkText, "COM_UpdateAVR(%s)", path.c_str());
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetPos(0);
  }
  m_bNotValidDevice = false;
  m_nResentFrames = 0;
  if (!m_hCom.IsOpen()) {
    Fail(2, log_source::kLinkText, 0, "~COM_UpdateAVR() no connection");
    return -1;
  }

  UpdateImage image;
  const UpdateFileLoad load = LoadUpdateFile(path, image);
  switch (load.outcome) {
    case UpdateFileLoad::Outcome::Ok:
      break;
    case UpdateFileLoad::Outcome::CannotOpen:
      Fail(4, log_source::kLinkText, load.systemError, "~COM_UpdateAVR() - file in use");
      return -2;
    case UpdateFileLoad::Outcome::OddLength:
      Fail(4, log_source::kLinkSuccess, 0, "~COM_UpdateAVR() - wrong filesize (%lld)", load.length);
      return -3;
    case UpdateFileLoad::Outcome::NoMemory:
      Fail(4, log_source::kLinkText, load.systemError, "~COM_UpdateAVR() - no heap memory available");
      return -4;
    case UpdateFileLoad::Outcome::ReadFailed:
      Fail(4, log_source::kLinkText, load.systemError, "~COM_UpdateAVR() - file read error (%i)", load.systemError);
      return -5;
    case UpdateFileLoad::Outcome::Malformed:
      COM_Close();
      if (load.check.defect == ImageCheck::Defect::NonHexCharacter) {
        Fail(4, log_source::kLinkText, 0,
             "~COM_UpdateAVR() - format error (no hexadecimal digit at file offset %zu)", load.check.offset);
      } else {
        Fail(4, log_source::kLinkText, 0, "~COM_UpdateAVR() - format error (length %i)", load.check.payloadLength);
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

    // A response counts only for the frame just sent: a second or late byte
    // for an earlier send must not answer this one.
    // A port that cannot say what waits is left to the write and the wait
    // below, which report it in their own words.
    int stale = 0;
    if (m_hCom.BytesWaiting(stale) == 0 && stale > 0) {
      (void)m_hCom.Purge();  // the output queue is empty: every write waits until it is sent
      LogLine(3, log_source::kLinkText, "COM_UpdateAVR() - %i stale byte(s) discarded before sending", stale);
    }

    const std::uint8_t* frameBytes = image.bytes.data() + offset;
    const int frameSize = static_cast<int>(frame.size());
    if (int error = m_hCom.Write(frameBytes, frameSize); error != 0) {
      COM_Close();
      Fail(2, log_source::kLinkText, error, "~COM_UpdateAVR() error %i in WriteFile()", error);
      return -7;
    }
    LogBytes(4, frameBytes, frameSize, log_source::kBytesSent);
    WaitPumpingMessages(kPauseAfterFrameMs);
    if (StoppedOnRequest()) return kTransferStopped;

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
        if (StoppedOnRequest()) return kTransferStopped;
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
      if (++failures >= kMostFailedSendsOfOneFrame) {
        COM_Close();
        Fail(4, log_source::kLinkText, 0, "~COM_UpdateAVR() - too many errors");
        return -10;
      }
      ++m_nResentFrames;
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
