// The device's answers to the update transfer as any bootloader, sound or
// not, may send them: per frame received a few bytes, or none, each at once,
// within the wait or after it. The real transfer runs over a pseudo-terminal
// against a thread that plays the device and notes when each frame arrived
// and when each byte went back. The transfer may report success only when
// every frame got an accept byte (0x11 or 0x33) after it was sent.
//
// Input: byte 0 picks an image of 1 to 3 frames; then, for each frame the
// device receives (resends included), a header byte whose low two bits give
// the number of answer bytes (0-3) and whose next bit pairs give each byte's
// moment, followed by those bytes. When the input runs out the device is
// silent.
//
// A sound bootloader answers every copy of a frame it receives with one
// byte, in order, each about as late as the others. Where the input plays
// such a device (one byte per frame received, all at the same moment after
// their frame), the transfer must also never leave an answer to a frame's
// copy on the line when the next frame goes: it would take that answer for
// the next frame's own.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "debuglog/debug_log.h"
#include "link/communication_com.h"
#include "tools/sim/port_link.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int kDeadlineMs = VELTRONA_RESPONSE_DEADLINE_MS;
constexpr int kPort = 7;
constexpr int kMostSendsOfOneFrame = 4;
constexpr std::uint8_t kAccepted = 0x11;
constexpr std::uint8_t kAcceptedNotValidDevice = 0x33;
constexpr std::uint8_t kNotReady = 0xFE;
constexpr std::uint8_t kNothing = 0xFF;  // never an answer: the transfer reads past it
// Neither side can write and look at the line in one step: a byte the device
// wrote this shortly before it saw a frame complete may have crossed that
// frame on the line, and counts as written after it.
constexpr auto kCrossing = std::chrono::milliseconds(3);

// The transfer pauses this long after each frame before it looks for the
// answer, then waits up to kDeadlineMs.
constexpr int kPauseAfterFrameMs = 10;
constexpr int kOneAttemptMs = kPauseAfterFrameMs + kDeadlineMs;

// When an answer byte goes out, counted from the end of the frame it answers:
// at once, halfway through the transfer's wait, halfway through the wait
// after the resend, or the one after that. Never at the end of a wait, where
// the transfer resends: a byte and a frame crossing there prove nothing.
int DelayMs(unsigned code) {
  constexpr int kHalfWait = kPauseAfterFrameMs + kDeadlineMs / 2;
  constexpr int kDelays[] = {0, kHalfWait, kOneAttemptMs + kHalfWait, 2 * kOneAttemptMs + kHalfWait};
  return kDelays[code & 3];
}

struct Answer {
  std::uint8_t byte;
  unsigned delayCode;
  int delayMs;
};
using AnswersToOneFrame = std::vector<Answer>;

struct Plan {
  int frames = 1;
  std::vector<AnswersToOneFrame> answers;  // one entry per frame received, in order
};

// One answer byte to every frame received, all as late as each other.
bool PlaysASoundDevice(const Plan& plan) {
  for (const AnswersToOneFrame& answers : plan.answers) {
    if (answers.size() != 1 || answers.front().delayCode != plan.answers.front().front().delayCode) return false;
  }
  return true;
}

Plan ReadPlan(const std::uint8_t* data, std::size_t size) {
  Plan plan;
  if (size == 0) return plan;
  plan.frames = 1 + data[0] % 3;
  std::size_t at = 1;
  while (at < size) {
    const unsigned header = data[at++];
    AnswersToOneFrame answers;
    for (unsigned k = 0; k < (header & 3) && at < size; ++k) {
      const unsigned code = (header >> (2 + 2 * k)) & 3;
      answers.push_back({data[at++], code, DelayMs(code)});
    }
    plan.answers.push_back(std::move(answers));
  }
  return plan;
}

Bytes Frame(std::size_t payloadLength, std::uint8_t seed) {
  Bytes frame = {static_cast<std::uint8_t>(payloadLength >> 8), static_cast<std::uint8_t>(payloadLength)};
  for (std::size_t i = 0; i < payloadLength; ++i) frame.push_back(static_cast<std::uint8_t>(seed + 7 * i));
  return frame;
}

// The images to send, frames of different lengths and contents, and their
// update files in a folder of this process.
struct Images {
  std::vector<Bytes> frames;
  std::string folder;
  std::string files[3];
};

Images& Setup() {
  static Images images = [] {
    Images made;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/veltrona-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    made.folder = pattern;
    made.frames = {Frame(5, 0x10), Frame(1, 0x80), Frame(12, 0x40)};
    std::string hex;
    for (int count = 1; count <= 3; ++count) {
      for (std::uint8_t byte : made.frames[count - 1]) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        hex += pair;
      }
      made.files[count - 1] = made.folder + "/image" + std::to_string(count) + ".enc";
      FILE* file = std::fopen(made.files[count - 1].c_str(), "wb");
      if (!file || std::fwrite(hex.data(), 1, hex.size(), file) != hex.size() || std::fclose(file) != 0) std::abort();
    }
    setenv("VELTRONA_PORTS", made.folder.c_str(), 1);
    return made;
  }();
  static const bool cleanedOnExit = std::atexit([] {
    for (const std::string& file : images.files) std::remove(file.c_str());
    std::remove(images.folder.c_str());
  }) == 0;
  (void)cleanedOnExit;
  return images;
}

// What the device saw and did in one run.
struct DeviceRecord {
  struct Send {
    int frame;  // index in the image, -1 for bytes that are no frame of it
    Clock::time_point complete;
  };
  std::vector<Send> sends;
  std::vector<Clock::time_point> accepts;  // moments 0x11 or 0x33 went out
  struct Reply {
    int frame;  // the image frame of the send it answers
    Clock::time_point sent;
  };
  std::vector<Reply> replies;  // every byte that went out other than 0xFF
  bool sentNotReady = false;
  bool sentAcceptedNotValidDevice = false;
};

// Plays the device on the master side until the transfer closes the port:
// splits what arrives into frames and answers each from the plan.
class PlayedDevice {
 public:
  PlayedDevice(int master, const std::vector<Bytes>& frames, const Plan& plan)
      : master_(master), frames_(frames), plan_(plan) {}

  DeviceRecord Run() {
    for (;;) {
      pollfd wait = {master_, POLLIN, 0};
      int timeoutMs = -1;
      if (!pending_.empty()) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(pending_.front().due - Clock::now());
        timeoutMs = static_cast<int>(std::max<long long>(0, left.count()));
      }
      if (poll(&wait, 1, timeoutMs) < 0 && errno != EINTR) std::abort();
      // What has arrived is taken in before anything due goes out.
      if (wait.revents & POLLIN) {
        std::uint8_t chunk[512];
        const ssize_t got = read(master_, chunk, sizeof chunk);
        if (got <= 0) return record_;  // the transfer closed its end
        for (ssize_t i = 0; i < got; ++i) Take(chunk[i]);
      } else if (wait.revents & (POLLHUP | POLLERR)) {
        return record_;
      }
      WriteDue();
    }
  }

 private:
  struct Due {
    Clock::time_point due;
    std::uint8_t byte;
    int frame;  // the image frame of the send it answers
  };

  void Take(std::uint8_t byte) {
    partial_.push_back(byte);
    if (partial_.size() < 2 || partial_.size() < 2 + ((std::size_t{partial_[0]} << 8) | partial_[1])) return;
    const auto now = Clock::now();
    auto match = std::find(frames_.begin(), frames_.end(), partial_);
    const int frame = match == frames_.end() ? -1 : static_cast<int>(match - frames_.begin());
    record_.sends.push_back({frame, now});
    partial_.clear();
    if (answered_ >= plan_.answers.size()) return;
    for (const Answer& answer : plan_.answers[answered_]) {
      const Due due = {now + std::chrono::milliseconds(answer.delayMs), answer.byte, frame};
      auto after = std::upper_bound(pending_.begin(), pending_.end(), due,
                                    [](const Due& a, const Due& b) { return a.due < b.due; });
      pending_.insert(after, due);
    }
    ++answered_;
  }

  void WriteDue() {
    while (!pending_.empty() && pending_.front().due <= Clock::now()) {
      const std::uint8_t byte = pending_.front().byte;
      const int frame = pending_.front().frame;
      pending_.erase(pending_.begin());
      const auto sent = Clock::now();
      if (write(master_, &byte, 1) != 1) return;  // the transfer has gone
      if (byte == kAccepted || byte == kAcceptedNotValidDevice) record_.accepts.push_back(sent);
      if (byte != kNothing) record_.replies.push_back({frame, sent});
      if (byte == kNotReady) record_.sentNotReady = true;
      if (byte == kAcceptedNotValidDevice) record_.sentAcceptedNotValidDevice = true;
    }
  }

  int master_;
  const std::vector<Bytes>& frames_;
  const Plan& plan_;
  Bytes partial_;
  std::vector<Due> pending_;  // in the order they go out
  std::size_t answered_ = 0;
  DeviceRecord record_;
};

void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

// The outcomes the transfer may not produce from these answers.
void Judge(int result, bool notValidDevice, Clock::time_point returned, int frames, const DeviceRecord& record,
           bool soundDevice) {
  if (result != 0 && result != -10 && result != -99) Finding("a result that no answer of the device explains");
  if (result == -99 && !record.sentNotReady) Finding("'not ready' reported although the device never sent 0xFE");
  if (notValidDevice && !record.sentAcceptedNotValidDevice) Finding("'not a valid device' although the device never sent 0x33");

  int previous = -1;
  int inARow = 0;
  for (const DeviceRecord::Send& send : record.sends) {
    if (send.frame < 0) Finding("bytes sent that are no frame of the image");
    if (send.frame != previous && send.frame != previous + 1) Finding("a frame skipped or gone back to");
    inARow = send.frame == previous ? inARow + 1 : 1;
    if (inARow > kMostSendsOfOneFrame) Finding("a frame sent more than four times in a row");
    previous = send.frame;
  }
  if (soundDevice) {
    // Every answer to a frame's copies was taken before the next frame went.
    for (const DeviceRecord::Send& send : record.sends) {
      const bool answerOfAnEarlierFrameLeft =
          std::any_of(record.replies.begin(), record.replies.end(), [&](const DeviceRecord::Reply& reply) {
            return reply.frame < send.frame && reply.sent > send.complete;
          });
      if (answerOfAnEarlierFrameLeft) Finding("a frame went out while an answer to an earlier frame was still due");
    }
  }
  if (result != 0) return;

  if (previous != frames - 1) Finding("success although not every frame of the image arrived");
  // The transfer moves on from a frame after its last send, on a byte that
  // went out after that send and before the next frame arrived (or, for the
  // last frame, before the transfer returned): one of them must be an accept.
  for (int frame = 0; frame < frames; ++frame) {
    Clock::time_point lastSend{};
    Clock::time_point movedOn = returned;
    for (const DeviceRecord::Send& send : record.sends) {
      if (send.frame == frame) lastSend = send.complete;
      if (send.frame == frame + 1) {
        movedOn = send.complete;
        break;
      }
    }
    const bool accepted = std::any_of(record.accepts.begin(), record.accepts.end(), [&](Clock::time_point sent) {
      return sent + kCrossing > lastSend && sent < movedOn;
    });
    if (!accepted) Finding("success although a frame got no accept byte after it was sent");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Images& images = Setup();
  const Plan plan = ReadPlan(data, size);
  const std::vector<Bytes> frames(images.frames.begin(), images.frames.begin() + plan.frames);

  int master = -1;
  int slave = -1;
  char slaveName[128];
  if (openpty(&master, &slave, slaveName, nullptr, nullptr) != 0) std::abort();
  close(slave);  // the transfer opens it by name; its close then ends the device
  sim::PortLink portLink;
  if (portLink.Create(images.folder, kPort, slaveName) != 0) std::abort();

  static C_Debug_Log log;
  CCommunication_COM link(log);
  if (link.COM_Open(kPort, 115200, 0, 8, 0) != 0) std::abort();

  DeviceRecord record;
  PlayedDevice device(master, frames, plan);
  std::thread deviceThread([&] { record = device.Run(); });
  const int result = link.COM_UpdateAVR(images.files[plan.frames - 1], nullptr);
  const auto returned = Clock::now();
  link.COM_Close();
  deviceThread.join();
  close(master);

  Judge(result, link.m_bNotValidDevice, returned, plan.frames, record, PlaysASoundDevice(plan));
  return 0;
}
