#include "tools/sim/bootloader_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace sim {
namespace {

using platform::Clock;

int MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return errno;
  cfmakeraw(&settings);
  return tcsetattr(fd, TCSANOW, &settings) == 0 ? 0 : errno;
}

void CloseFd(int& fd) {
  if (fd >= 0) (void)::close(fd);
  fd = -1;
}

timespec ToTimespec(Clock::duration duration) {
  if (duration < Clock::duration::zero()) duration = Clock::duration::zero();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

BootloaderSim::BootloaderSim(SimOptions options) : options_(std::move(options)) {}

BootloaderSim::~BootloaderSim() {
  Stop();
  CloseAll();
}

void BootloaderSim::ClosePty() {
  CloseFd(openWatchFd_);
  CloseFd(slaveFd_);
  CloseFd(masterFd_);
}

void BootloaderSim::CloseAll() {
  ClosePty();
  CloseFd(wakeFd_);
}

std::string BootloaderSim::SlavePath() const {
  std::lock_guard lock(mutex_);
  return slavePath_;
}

int BootloaderSim::Open() {
  if (masterFd_ >= 0) return 0;
  int error = OpenPty();
  if (error != 0) CloseAll();
  return error;
}

int BootloaderSim::OpenPty() {
  std::optional<ResponseScript> script = ResponseScript::Parse(options_.responseScript, &optionError_);
  if (!script) return EINVAL;
  HandshakeSettings handshake{options_.powerCycleRequests, options_.major,         options_.minor, options_.deviceId,
                              options_.rawAnswer,          options_.answerDelayMs, options_.silentHandshake};
  {
    std::lock_guard lock(mutex_);
    protocol_.emplace(std::move(handshake), std::move(*script));
  }
  if (options_.paceBaud > 0) byteTime_ = std::chrono::nanoseconds(10'000'000'000LL / options_.paceBaud);

  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return errno;
  if (int error = CreatePty(); error != 0) return error;
  epoch_ = Clock::now();
  return 0;
}

int BootloaderSim::CreatePty() {
  int master = -1;
  int slave = -1;
  char name[128] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return errno;
  masterFd_ = master;
  slaveFd_ = slave;
  {
    std::lock_guard lock(mutex_);
    slavePath_ = name;
  }
  // Raw on both ends: nothing may be translated, not even before the tool
  // has opened the slave and set its own mode.
  if (int error = MakeRaw(slaveFd_); error != 0) return error;
  if (int error = MakeRaw(masterFd_); error != 0) return error;
  if (fcntl(masterFd_, F_SETFL, fcntl(masterFd_, F_GETFL) | O_NONBLOCK) != 0) return errno;
  if (fcntl(masterFd_, F_SETFD, FD_CLOEXEC) != 0 || fcntl(slaveFd_, F_SETFD, FD_CLOEXEC) != 0) return errno;

  // We keep a slave fd, so the master never reports a hang-up; whether the
  // tool has the port open is told by the opens and closes of the slave.
  openWatchFd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (openWatchFd_ < 0) return errno;
  if (inotify_add_watch(openWatchFd_, name, IN_OPEN | IN_CLOSE) < 0) return errno;
  return 0;
}

void BootloaderSim::Start() {
  if (masterFd_ < 0 || thread_.joinable()) return;
  stopRequested_ = false;
  thread_ = std::thread([this] { Serve(); });
}

void BootloaderSim::Stop() {
  if (!thread_.joinable()) return;
  stopRequested_ = true;
  std::uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
  thread_.join();
}

void BootloaderSim::PowerCycle() {
  std::lock_guard lock(mutex_);
  if (protocol_) protocol_->PowerCycle();
  Changed();
  Log("power cycle: waiting for handshake requests again");
}

void BootloaderSim::Serve() {
  while (!stopRequested_) {
    pollfd fds[3] = {{wakeFd_, POLLIN, 0},
                     {openWatchFd_, POLLIN, 0},
                     {masterFd_, static_cast<short>(POLLIN | (writeBlocked_ ? POLLOUT : 0)), 0}};
    bool storming = false;
    {
      std::lock_guard lock(mutex_);
      storming = Storming();
    }
    if (storming) fds[2].events |= POLLOUT;
    std::optional<Clock::duration> timeout;
    if (!writeBlocked_ && !outbox_.empty()) timeout = SendTime(outbox_.front()) - Clock::now();
    if (vanishAt_) timeout = std::min(timeout.value_or(Clock::duration::max()), *vanishAt_ - Clock::now());
    timespec until = timeout ? ToTimespec(*timeout) : timespec{};
    if (ppoll(fds, 3, timeout ? &until : nullptr, nullptr) < 0 && errno != EINTR) {
      Log("poll failed, errno " + std::to_string(errno));
      break;
    }
    if (fds[0].revents & POLLIN) {
      std::uint64_t count = 0;
      (void)!::read(wakeFd_, &count, sizeof count);
    }
    if (stopRequested_) break;
    if (fds[2].revents & POLLOUT) writeBlocked_ = false;
    // Opens and closes first; a close reads the tool's last bytes before it
    // counts, so they still belong to that run.
    TrackOpensAndCloses();
    if (!ReadFromTool()) break;
    {
      std::lock_guard lock(mutex_);
      if (!vanishAt_ && ShouldVanish()) vanishAt_ = Clock::now() + VanishDelay();
    }
    // From the moment the fault fires the device answers nothing, also
    // while its port lingers.
    if (vanishAt_) outbox_.clear();
    if (vanishAt_ && Clock::now() >= *vanishAt_) {
      vanishAt_.reset();
      if (options_.returnAfterMs && VanishAndReturn()) continue;
      if (!options_.returnAfterMs) Vanish();
      break;
    }
    if (!writeBlocked_) SendDue();
    if (storming && (fds[2].revents & POLLOUT)) SendStorm();
  }
}

bool BootloaderSim::Storming() const {
  return (options_.stormByte || options_.noise) && protocol_ && protocol_->Confirmed();
}

void BootloaderSim::SendStorm() {
  std::uint8_t chunk[4096];
  for (std::uint8_t& byte : chunk) {
    if (options_.stormByte) {
      byte = *options_.stormByte;
    } else {
      noiseState_ = noiseState_ * 1103515245u + 12345u;  // the same noise on every run
      byte = static_cast<std::uint8_t>(noiseState_ >> 16);
    }
  }
  ssize_t n = ::write(masterFd_, chunk, sizeof chunk);
  if (n <= 0) return;
  std::lock_guard lock(mutex_);
  sent_.insert(sent_.end(), chunk, chunk + n);
  Changed();
}

namespace {
// What the protocol asks of the tool (the answer window of 50 ms, 25 ms
// after the confirmation, 10 ms after each frame), less a margin. We see a
// gap from the moment we read the earlier byte, and on a loaded machine we
// may read it late, which makes the gap look shorter than it was; hence the
// margins, and the median of all gaps of a kind rather than the shortest.
// A tool that skips a pause shows gaps near 0 throughout.
constexpr auto kLeastGapBetweenRequests = std::chrono::milliseconds(40);
constexpr auto kLeastPauseAfterConfirmation = std::chrono::milliseconds(5);
constexpr auto kLeastPauseAfterFrame = std::chrono::milliseconds(5);

std::string Milliseconds(Clock::duration d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", std::chrono::duration<double, std::milli>(d).count());
  return text;
}

std::optional<Clock::duration> Median(std::vector<Clock::duration> gaps) {
  if (gaps.empty()) return std::nullopt;
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
  return gaps[gaps.size() / 2];
}
}  // namespace

void BootloaderSim::CheckTiming(std::uint8_t byte, bool confirmedBefore, std::size_t framesBefore, bool frameStarts,
                                Clock::time_point at) {
  if (!confirmedBefore) {
    if (byte == 0xF0) {
      if (lastRequestAt_) requestGaps_.push_back(at - *lastRequestAt_);
      lastRequestAt_ = at;
    }
    if (protocol_->Confirmed()) {
      lastConfirmAt_ = at;
      lastFrameEndAt_.reset();
      lastRequestAt_.reset();
    }
    return;
  }
  if (frameStarts) {
    if (!lastFrameEndAt_ && lastConfirmAt_) confirmPauses_.push_back(at - *lastConfirmAt_);
    if (lastFrameEndAt_) frameGaps_.push_back(at - *lastFrameEndAt_);
  }
  if (protocol_->ReceivedFrames().size() > framesBefore) lastFrameEndAt_ = at;
  if (!protocol_->Confirmed()) {
    // Power-cycled: the handshake starts over.
    lastConfirmAt_.reset();
    lastFrameEndAt_.reset();
  }
}

std::vector<std::string> BootloaderSim::TimingViolations() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> violations;
  if (auto gap = Median(requestGaps_); gap && *gap < kLeastGapBetweenRequests) {
    violations.push_back("handshake requests came a median of " + Milliseconds(*gap) +
                         " apart; the answer window alone is 50 ms");
  }
  if (auto pause = Median(confirmPauses_); pause && *pause < kLeastPauseAfterConfirmation) {
    violations.push_back("the first frame came a median of " + Milliseconds(*pause) +
                         " after the confirmation; the bootloader needs 25 ms");
  }
  if (auto gap = Median(frameGaps_); gap && *gap < kLeastPauseAfterFrame) {
    violations.push_back("frames came a median of " + Milliseconds(*gap) +
                         " after the previous one; the bootloader needs 10 ms");
  }
  return violations;
}

Clock::duration BootloaderSim::VanishDelay() const {
  // During the handshake at once: the wait for the bootloader looks for a
  // vanished port however its attempt failed.
  if (options_.vanishAfterRequests > 0 && protocol_->HandshakeRequestsSeen() >= options_.vanishAfterRequests) {
    return Clock::duration::zero();
  }
  // Otherwise once the tool's write of the bytes that came last has surely
  // ended: a hang-up at the moment they arrive may land while that write
  // still drains, and fail it instead of what the tool does next. Right
  // after the handshake: once the confirmation has left the tool's port and
  // before its first frame (it pauses 25 ms in between), so the first
  // frame's write fails.
  if (options_.vanishAfterFrames == 0) return std::chrono::milliseconds(10);
  // After the Nth frame, which goes unanswered: while the tool waits up to
  // 2.5 s for the answer, so that wait fails.
  return std::chrono::milliseconds(200);
}

bool BootloaderSim::ShouldVanish() const {
  if (!protocol_ || vanishedOnce_) return false;
  return (options_.vanishAfterRequests > 0 && protocol_->HandshakeRequestsSeen() >= options_.vanishAfterRequests) ||
         (options_.vanishAfterFrames && protocol_->Confirmed() &&
          protocol_->ReceivedFrames().size() >= static_cast<std::size_t>(*options_.vanishAfterFrames));
}

void BootloaderSim::Vanish() {
  // Like an adapter pulled out: its name goes first (a link left behind
  // would point at a pty number the system hands to the next pty made), then
  // the tool's side of the pty hangs up and its next read or write fails
  // with EIO.
  if (portListener_) portListener_("");
  outbox_.clear();
  CloseFd(slaveFd_);
  CloseFd(masterFd_);
  std::lock_guard lock(mutex_);
  vanished_ = true;
  vanishedOnce_ = true;
  Log("the device vanished, as asked");
  Changed();
}

bool BootloaderSim::VanishAndReturn() {
  // Like a device powered over its USB cable, switched off: its name and
  // its port go (the tool's next read or write fails with EIO).
  if (portListener_) portListener_("");
  outbox_.clear();
  writeBlocked_ = false;
  ClosePty();
  {
    std::lock_guard lock(mutex_);
    vanishedOnce_ = true;
    absent_ = true;
    toolDrops_ = toolOpens_ - toolCloses_;
    Log("the device vanished, as asked; back in " + std::to_string(*options_.returnAfterMs) + " ms");
    Changed();
  }

  const Clock::time_point back = Clock::now() + std::chrono::milliseconds(*options_.returnAfterMs);
  while (!stopRequested_ && Clock::now() < back) {
    pollfd wake{wakeFd_, POLLIN, 0};
    timespec until = ToTimespec(back - Clock::now());
    (void)ppoll(&wake, 1, &until, nullptr);
  }
  if (stopRequested_) return false;

  // Switched on again: a new pty, the bootloader running from power-on.
  const int error = CreatePty();
  std::string path;
  {
    std::lock_guard lock(mutex_);
    absent_ = false;
    if (error != 0) {
      vanished_ = true;
      Log("cannot come back: errno " + std::to_string(error));
      Changed();
      return false;
    }
    protocol_->SwitchedOn();
    ++returns_;
    path = slavePath_;
    Log("the device is back on " + path);
    Changed();
  }
  if (portListener_) portListener_(path);
  return true;
}

void BootloaderSim::TrackOpensAndCloses() {
  alignas(inotify_event) char buffer[4096];
  ssize_t length;
  while ((length = ::read(openWatchFd_, buffer, sizeof buffer)) > 0) {
    for (char* at = buffer; at < buffer + length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      if (event->mask & IN_OPEN) {
        std::lock_guard lock(mutex_);
        ++toolOpens_;
        Log("tool opened the port");
        Changed();
      } else if (event->mask & IN_CLOSE) {
        bool last = false;
        {
          std::lock_guard lock(mutex_);
          if (toolCloses_ + toolDrops_ >= toolOpens_) continue;
          last = toolCloses_ + toolDrops_ + 1 == toolOpens_;
        }
        if (last) (void)ReadFromTool();  // its last bytes may come after the close is reported
        {
          std::lock_guard lock(mutex_);
          ++toolCloses_;
          Log("tool closed the port");
          Changed();
        }
        if (last) ToolClosed();
      }
    }
  }
}

bool BootloaderSim::ReadFromTool() {
  std::uint8_t buffer[512];
  while (true) {
    ssize_t n = ::read(masterFd_, buffer, sizeof buffer);
    if (n > 0) {
      Consume(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EINTR)) continue;
    if (n < 0 && errno == EAGAIN) return true;
    // We hold a slave fd, so only a hang-up forced on the slave gets here.
    Log("the pseudo-terminal hung up");
    return false;
  }
}

void BootloaderSim::Consume(const std::uint8_t* data, std::size_t count) {
  Clock::time_point now = Clock::now();
  std::lock_guard lock(mutex_);
  Log("tool -> sim  " + FormatHexBytes(data, count));
  received_.insert(received_.end(), data, data + count);
  for (std::size_t i = 0; i < count; ++i) {
    // At a paced line the byte is only complete one byte time after the
    // previous one; an answer cannot start before that.
    rxLineFreeAt_ = std::max(now, rxLineFreeAt_) + byteTime_;
    const bool confirmedBefore = protocol_->Confirmed();
    const std::size_t framesBefore = protocol_->ReceivedFrames().size();
    const bool frameStarts = protocol_->AtFrameStart();
    Reaction reaction = protocol_->OnByte(data[i]);
    CheckTiming(data[i], confirmedBefore, framesBefore, frameStarts, now);
    if (!reaction.note.empty()) Log(reaction.note);
    if (protocol_->ReceivedFrames().size() > framesBefore) {
      // Replies to a frame, with the faults asked for.
      if (reaction.delayMs) *reaction.delayMs += options_.lateReplyMs;
      if (options_.doubleReply) {
        const Bytes once = reaction.bytes;
        reaction.bytes.insert(reaction.bytes.end(), once.begin(), once.end());
      }
      if (!poweredCycled_ && options_.powerCycleAfterFrames > 0 &&
          protocol_->ReceivedFrames().size() >= static_cast<std::size_t>(options_.powerCycleAfterFrames)) {
        poweredCycled_ = true;
        reaction.bytes.clear();  // switched off before it could answer
        protocol_->PowerCycle();
        Log("power cycle after " + std::to_string(options_.powerCycleAfterFrames) + " frame(s), as asked");
      }
    }
    if (!reaction.bytes.empty()) {
      Schedule(rxLineFreeAt_ + std::chrono::milliseconds(reaction.delayMs.value_or(0)), reaction.bytes);
    }
  }
  Changed();
}

void BootloaderSim::Schedule(Clock::time_point readyAt, const Bytes& bytes) {
  // Keep the outbox ordered by time; bytes due at the same time keep their
  // order, so a later answer never overtakes an earlier one.
  auto at = std::upper_bound(outbox_.begin(), outbox_.end(), readyAt,
                             [](Clock::time_point t, const PendingByte& p) { return t < p.readyAt; });
  std::vector<PendingByte> pending;
  for (std::uint8_t byte : bytes) pending.push_back({readyAt, byte});
  outbox_.insert(at, pending.begin(), pending.end());
}

Clock::time_point BootloaderSim::SendTime(const PendingByte& pending) const {
  if (byteTime_ == Clock::duration::zero()) return pending.readyAt;
  // A paced byte reaches the tool once its ten bits have crossed the line.
  return std::max(pending.readyAt, txLineFreeAt_) + byteTime_;
}

void BootloaderSim::SendDue() {
  Clock::time_point now = Clock::now();
  Bytes chunk;
  while (!outbox_.empty()) {
    Clock::time_point sendAt = SendTime(outbox_.front());
    if (sendAt > now) break;
    if (byteTime_ != Clock::duration::zero()) txLineFreeAt_ = sendAt;
    chunk.push_back(outbox_.front().byte);
    outbox_.pop_front();
  }
  if (chunk.empty()) return;
  std::size_t written = 0;
  while (written < chunk.size()) {
    ssize_t n = ::write(masterFd_, chunk.data() + written, chunk.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // The tool does not read; keep the rest until the pty has room.
      for (std::size_t i = chunk.size(); i > written; --i) outbox_.push_front({now, chunk[i - 1]});
      writeBlocked_ = true;
      break;
    } else {
      ToolClosed();
      return;
    }
  }
  if (written == 0) return;
  std::lock_guard lock(mutex_);
  sent_.insert(sent_.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(written));
  Log("sim -> tool  " + FormatHexBytes(chunk.data(), written));
  Changed();
}

void BootloaderSim::ToolClosed() {
  // Answers still due have nobody to go to; the next run of the tool starts
  // with a clean line.
  if (!outbox_.empty()) Log("dropped " + std::to_string(outbox_.size()) + " unsent byte(s)");
  outbox_.clear();
  writeBlocked_ = false;
  // The tool asks for exclusive use (TIOCEXCL). Left set, the flag would
  // refuse its next run with EBUSY, as the slave lives on while we hold the
  // master; only an open fd on the slave can clear it, and ours is one.
  (void)ioctl(slaveFd_, TIOCNXCL);
}

void BootloaderSim::Changed() {
  ++generation_;
  changed_.notify_all();
}

void BootloaderSim::Wake() {
  std::lock_guard lock(mutex_);
  Changed();
}

void BootloaderSim::Log(const std::string& line) const {
  if (!options_.logBytes) return;
  double seconds = std::chrono::duration<double>(Clock::now() - epoch_).count();
  std::fprintf(stderr, "[%9.3f] %s\n", seconds, line.c_str());
}

bool BootloaderSim::WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds max) const {
  Clock::time_point deadline = Clock::now() + max;
  std::unique_lock lock(mutex_);
  while (true) {
    std::uint64_t seen = generation_;
    lock.unlock();
    if (pred()) return true;
    lock.lock();
    if (!changed_.wait_until(lock, deadline, [&] { return generation_ != seen; })) {
      lock.unlock();
      return pred();
    }
  }
}

Bytes BootloaderSim::ReceivedBytes() const {
  std::lock_guard lock(mutex_);
  return received_;
}

Bytes BootloaderSim::SentBytes() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::vector<Bytes> BootloaderSim::ReceivedFrames() const {
  std::lock_guard lock(mutex_);
  return protocol_ ? protocol_->ReceivedFrames() : std::vector<Bytes>{};
}

Bytes BootloaderSim::AcceptedImage() const {
  std::lock_guard lock(mutex_);
  return protocol_ ? protocol_->AcceptedImage() : Bytes{};
}

std::vector<Bytes> BootloaderSim::AcceptedFrames() const {
  std::lock_guard lock(mutex_);
  return protocol_ ? protocol_->AcceptedFrames() : std::vector<Bytes>{};
}

int BootloaderSim::HandshakeRequestsSeen() const {
  std::lock_guard lock(mutex_);
  return protocol_ ? protocol_->HandshakeRequestsSeen() : 0;
}

bool BootloaderSim::Confirmed() const {
  std::lock_guard lock(mutex_);
  return protocol_ && protocol_->Confirmed();
}

int BootloaderSim::ToolOpens() const {
  std::lock_guard lock(mutex_);
  return toolOpens_;
}

int BootloaderSim::ToolCloses() const {
  std::lock_guard lock(mutex_);
  return toolCloses_;
}

bool BootloaderSim::Vanished() const {
  std::lock_guard lock(mutex_);
  return vanished_;
}

bool BootloaderSim::ToolConnected() const {
  std::lock_guard lock(mutex_);
  return toolOpens_ > toolCloses_ + toolDrops_;
}

bool BootloaderSim::Absent() const {
  std::lock_guard lock(mutex_);
  return absent_;
}

int BootloaderSim::Returns() const {
  std::lock_guard lock(mutex_);
  return returns_;
}

}  // namespace sim
