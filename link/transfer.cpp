// The update transfer: decode the file into frames, then send them one by
// one; the bootloader answers each frame with one byte.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "link/communication_com.h"
#include "link/log_sources.h"
#include "link/update_file.h"
#include "platform/clock.h"
#include "platform/termination.h"

namespace {

using platform::Clock;

constexpr std::uint8_t kAccepted = 0x11;
constexpr std::uint8_t kAcceptedNotValidDevice = 0x33;
constexpr std::uint8_t kChecksumError = 0x22;
constexpr std::uint8_t kNotReady = 0xFE;
constexpr std::uint8_t kNothing = 0xFF;

constexpr int kPauseAfterFrameMs = 10;
constexpr int kResponseDeadlineMs = VELTRONA_RESPONSE_DEADLINE_MS;  // 2500 unless a build sets it
constexpr int kPollPauseMs = 1;
// After a read that brought only 0xFF the next look comes this much later:
// a line full of noise costs 200 reads a second, not one read per byte,
// and a reply inside the storm is seen at most this much later.
constexpr int kNoisePauseMs = 5;
constexpr int kPauseAfterAcceptMs = 1;
constexpr int kMostFailedSendsOfOneFrame = 4;  // the fourth failure in a row ends the transfer
// Most bytes one read takes: a pseudo-terminal's or a driver's whole queue.
constexpr int kInputChunk = 4096;
// How much later than the first one the other replies to a frame's copies
// may come: a device's delay varies a little from copy to copy, and its
// reply may be read a little late on a busy machine.
constexpr int kReplySpreadMs = std::max(kResponseDeadlineMs / 10, 100);
constexpr int kReplySpreadPerMille = 100;  // and a tenth of the delay itself

int Percent(std::size_t offset, std::size_t size) {
  return size == 0 ? 0 : static_cast<int>(static_cast<unsigned long long>(offset) * 100 / size);
}

}  // namespace

// The copies of the frame being sent and the replies read for them. The
// bootloader answers every copy it receives, in order, and a reply carries
// no frame number: once a frame went out more than once, the replies still
// owed for its copies must be taken off the line before the next frame goes,
// or the next frame would take one of them for its own.
struct CCommunication_COM::CopyAccount {
  std::vector<Clock::time_point> copiesSentAt;  // when each copy's write ended
  int repliesRead = 0;
  Clock::time_point firstReplyAt{};
  Clock::time_point lastReplyAt{};

  void CopySent() { copiesSentAt.push_back(Clock::now()); }
  void ReplyRead() {
    lastReplyAt = Clock::now();
    if (repliesRead++ == 0) firstReplyAt = lastReplyAt;
  }
  int Unanswered() const { return static_cast<int>(copiesSentAt.size()) - repliesRead; }

  // The first reply answers the first copy: how long it took is how slow
  // this device is. The reply to the next open copy (after `skipped` copies
  // that never reached the device) is due that long after the copy went
  // out, or after the reply before it, whichever is later (a device works
  // through its copies one after the other).
  Clock::time_point NextReplyDue(int skipped) const {
    const Clock::duration delay = firstReplyAt - copiesSentAt.front();
    const Clock::duration spread = std::chrono::milliseconds(kReplySpreadMs) + delay * kReplySpreadPerMille / 1000;
    return std::max(copiesSentAt[static_cast<std::size_t>(repliesRead + skipped)], lastReplyAt) + delay + spread;
  }
};

bool CCommunication_COM::StoppedOnRequest() {
  if (!platform::TerminationRequested()) return false;
  COM_Close();
  Fail(4, log_source::kLinkText, 0, "~COM_UpdateAVR() - stopped on request");
  return true;
}

int CCommunication_COM::ReadWaitingInput(int& got) {
  got = 0;
  int waiting = 0;
  if (int error = m_hCom.BytesWaiting(waiting); error != 0) {
    COM_Close();
    Fail(2, log_source::kLinkText, error, "~COM_UpdateAVR() error %i in ClearCommError()", error);
    return -8;
  }
  if (waiting <= 0) return 0;
  m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(m_nInputAt));
  m_nInputAt = 0;
  const int count = std::min(waiting, kInputChunk);
  const std::size_t at = m_input.size();
  m_input.resize(at + static_cast<std::size_t>(count));
  if (int error = m_hCom.Read(m_input.data() + at, count); error != 0) {
    m_input.resize(at);
    COM_Close();
    Fail(2, log_source::kLinkText, error, "~COM_UpdateAVR() error %i in ReadFile()", error);
    return -9;
  }
  LogBytes(3, m_input.data() + at, count, log_source::kBytesReceived);
  got = count;
  return 0;
}

int CCommunication_COM::NextReply(Clock::time_point deadline, std::uint8_t& reply) {
  reply = kNothing;
  auto takeReply = [&] {
    while (m_nInputAt < m_input.size()) {
      const std::uint8_t byte = m_input[m_nInputAt++];
      // 0xFF is never a reply: the wait goes on until another byte comes.
      if (byte != kNothing) {
        reply = byte;
        return true;
      }
    }
    return false;
  };
  for (;;) {
    if (takeReply()) return 0;
    int got = 0;
    if (int failed = ReadWaitingInput(got); failed != 0) return failed;
    if (takeReply()) return 0;
    if (Clock::now() > deadline) return 0;
    if (got > 0) {
      // Only 0xFF came: a whole pause before the next look, which more of
      // it does not cut short.
      WaitPumpingMessages(kNoisePauseMs);
    } else {
      WaitForResponse(kPollPauseMs);
    }
    if (StoppedOnRequest()) return kTransferStopped;
  }
}

void CCommunication_COM::DiscardStaleInput() {
  int stale = static_cast<int>(m_input.size() - m_nInputAt);
  m_input.clear();
  m_nInputAt = 0;
  // A port that cannot say what waits is left to the write and the wait
  // that follow, which report it in their own words.
  int waiting = 0;
  if (m_hCom.BytesWaiting(waiting) == 0 && waiting > 0) {
    (void)m_hCom.Purge();  // the output queue is empty: every write waits until it is sent
    stale += waiting;
  }
  if (stale > 0) LogLine(3, log_source::kLinkText, "COM_UpdateAVR() - %i stale byte(s) discarded before sending", stale);
}

int CCommunication_COM::NoteReply(std::uint8_t reply) {
  if (reply == kAcceptedNotValidDevice) m_bNotValidDevice = true;
  if (reply != kNotReady) return 0;
  COM_Close();
  Fail(4, log_source::kLinkText, 0, "~COM_UpdateAVR() - bootloader not ready (recv. 0x55)");
  return -99;
}

int CCommunication_COM::SettleAccount(CopyAccount& account, int frameNumber) {
  const int open = account.Unanswered();
  if (open <= 0) return 0;
  LogLine(4, log_source::kLinkText, "COM_UpdateAVR() - frame %i accepted with %i of its %zu copies unanswered",
          frameNumber, open, account.copiesSentAt.size());
  int late = 0;
  int missed = 0;
  while (account.Unanswered() > missed) {
    // Copies whose reply is not due yet are waited for; one whose reply did
    // not come in its time never reached the device.
    std::uint8_t reply = kNothing;
    if (int failed = NextReply(account.NextReplyDue(missed), reply); failed != 0) return failed;
    if (reply == kNothing) {
      ++missed;
      continue;
    }
    account.ReplyRead();
    ++late;
    if (int failed = NoteReply(reply); failed != 0) return failed;
  }
  LogLine(4, log_source::kLinkText, "COM_UpdateAVR() - frame %i: %i late reply(ies) discarded, %i copy(ies) not answered",
          frameNumber, late, missed);
  return 0;
}

int CCommunication_COM::COM_UpdateAVR(std::string path, ProgressSink* progress) {
  LogLine(4, log_source::kLinkText, "COM_UpdateAVR(%s)", path.c_str());
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetPos(0);
  }
  m_bNotValidDevice = false;
  m_nResentFrames = 0;
  m_input.clear();
  m_nInputAt = 0;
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
    case UpdateFileLoad::Outcome::TooLarge:
      COM_Close();
      Fail(4, log_source::kLinkText, 0, "~COM_UpdateAVR() - format error (file of %lld bytes, above %lld)", load.length,
           kMaxUpdateFileBytes);
      return -6;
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
  CopyAccount account;
  for (;;) {
    FrameSpan frame;
    CheckFrameAt(image, offset, frame);  // cannot fail: every frame was checked above
    LogLine(4, log_source::kLinkText, "COM_UpdateAVR() - send frame %i (%zu, 0x%.4X)", frameNumber, offset,
            static_cast<unsigned>(frame.payloadLength));

    // A response counts only for the frame just sent: a second byte for
    // an earlier send must not answer this one.
    DiscardStaleInput();

    const std::uint8_t* frameBytes = image.bytes.data() + offset;
    const int frameSize = static_cast<int>(frame.size());
    if (int error = m_hCom.Write(frameBytes, frameSize); error != 0) {
      COM_Close();
      Fail(2, log_source::kLinkText, error, "~COM_UpdateAVR() error %i in WriteFile()", error);
      return -7;
    }
    account.CopySent();
    LogBytes(4, frameBytes, frameSize, log_source::kBytesSent);
    WaitPumpingMessages(kPauseAfterFrameMs);
    if (StoppedOnRequest()) return kTransferStopped;

    std::uint8_t response = kNothing;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kResponseDeadlineMs);
    if (int failed = NextReply(deadline, response); failed != 0) return failed;
    if (response != kNothing) account.ReplyRead();
    if (int failed = NoteReply(response); failed != 0) return failed;

    const bool accepted = response == kAccepted || response == kAcceptedNotValidDevice;
    if (accepted) {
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
      // No frame follows that could take a late reply for its own.
      COM_Close();
      if (progress) progress->SetPos(100);
      LogLine(4, log_source::kLinkText, "~COM_UpdateAVR() - done");
      return 0;
    }
    if (accepted) {
      if (int failed = SettleAccount(account, frameNumber - 1); failed != 0) return failed;
      account = CopyAccount{};
    }
  }
}
