#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "tools/sim/device_protocol.h"
#include "tools/sim/hex_bytes.h"

namespace sim {

struct SimOptions {
  int powerCycleRequests = 0;  // 0xF0 requests ignored before the first answer
  std::uint8_t major = 1;
  std::uint8_t minor = 0;
  std::uint8_t deviceId = 1;
  std::optional<std::vector<std::uint8_t>> rawAnswer{};  // sent instead of FE major minor id FF
  int answerDelayMs = 0;
  bool silentHandshake = false;
  std::string responseScript{};  // see ResponseScript::Parse
  int paceBaud = 0;            // 0: bytes move as fast as the pty allows
  // Faults to rehearse with; 0 leaves each off.
  int vanishAfterRequests = 0;  // the device and its port go once this many requests came
  std::optional<int> vanishAfterFrames{};  // ... once this many frames came after the
                                           // handshake (0: 10 ms after it), resends included;
                                           // the last one unanswered, the port gone 200 ms later
  // With a vanish: the port comes back this long after it went, on a new
  // pseudo-terminal, with the device just switched on (its bootloader
  // answers the first request). Unset: it never comes back.
  std::optional<int> returnAfterMs{};
  int lateReplyMs = 0;          // every frame's reply goes out this much later
  bool doubleReply = false;     // every frame's reply goes out twice
  int powerCycleAfterFrames = 0;  // switched off and on once this many frames came
  // From the confirmation on, bytes without end, as fast as the tool takes
  // them: one byte over and over (a storm of FF or 00), or noise.
  std::optional<std::uint8_t> stormByte{};
  bool noise = false;
  bool logBytes = false;       // every byte and event to stderr
};

// A serial bootloader on a pseudo-terminal. The tool opens SlavePath() like
// any serial port; a background thread plays the device on the master side.
class BootloaderSim {
 public:
  explicit BootloaderSim(SimOptions options);
  ~BootloaderSim();
  BootloaderSim(const BootloaderSim&) = delete;
  BootloaderSim& operator=(const BootloaderSim&) = delete;

  // Creates the pty. 0 or the system's error number; EINVAL for a malformed
  // response script, with the reason in OptionError().
  int Open();
  // The pty's slave path: a new one each time the port comes back.
  std::string SlavePath() const;
  // Told, on the simulator's thread, when the port vanishes ("", just
  // before it goes) and when it is back (the new slave path), so a port
  // map's link can follow it as the system's own names follow a device. Set
  // it before Start().
  using PortListener = std::function<void(const std::string& slavePath)>;
  void SetPortListener(PortListener listener) { portListener_ = std::move(listener); }
  const std::string& OptionError() const { return optionError_; }

  // Serves in a background thread / stops and joins it. Stop is idempotent.
  void Start();
  void Stop();

  // The device is switched off and on: the handshake starts over.
  void PowerCycle();

  // Thread-safe observations.
  Bytes ReceivedBytes() const;                // every byte the tool sent, in order
  Bytes SentBytes() const;                    // every byte written to the tool
  std::vector<Bytes> ReceivedFrames() const;  // every whole frame, resends included
  Bytes AcceptedImage() const;                // accepted frames, length bytes included
  std::vector<Bytes> AcceptedFrames() const;  // the same one by one; a copy taken again is listed again
  int HandshakeRequestsSeen() const;
  bool Confirmed() const;
  int ToolOpens() const;   // times the tool opened the port
  int ToolCloses() const;  // times it closed it again
  bool ToolConnected() const;
  bool Vanished() const;   // the port went away as a fault asked, for good
  bool Absent() const;     // the port is away for now and comes back
  int Returns() const;     // times the port came back
  // Pauses of the tool shorter than the bootloader needs, one line each:
  // between two handshake requests (the answer window), after the
  // confirmation, and after each frame.
  std::vector<std::string> TimingViolations() const;

  // Blocks until `pred` holds or `max` passes; `pred` is re-evaluated after
  // every change the simulator makes and after Wake(). Never call it with the
  // simulator's lock held: `pred` may use the observations above.
  bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds max) const;
  // Re-evaluates waiting predicates (for conditions outside the simulator).
  void Wake();

 private:
  struct PendingByte {
    platform::Clock::time_point readyAt;
    std::uint8_t byte;
  };

  int OpenPty();
  int CreatePty();
  void ClosePty();
  void CloseAll();
  void Serve();
  void TrackOpensAndCloses();
  bool ReadFromTool();
  void Consume(const std::uint8_t* data, std::size_t count);
  void Schedule(platform::Clock::time_point readyAt, const Bytes& bytes);
  platform::Clock::time_point SendTime(const PendingByte& pending) const;
  void SendDue();
  void ToolClosed();
  bool ShouldVanish() const;  // call with mutex_ held
  platform::Clock::duration VanishDelay() const;  // call with mutex_ held
  std::optional<platform::Clock::time_point> vanishAt_;  // serve thread only
  void Vanish();
  // Away for returnAfterMs, then back on a new pty; false when stopped
  // meanwhile or the new pty cannot be made.
  bool VanishAndReturn();
  void Changed();  // call with mutex_ held
  void Log(const std::string& line) const;

  SimOptions options_;
  std::string optionError_;
  std::string slavePath_;  // guarded by mutex_ once serving
  PortListener portListener_;
  int masterFd_ = -1;
  int slaveFd_ = -1;      // ours, so the master never hangs up between two runs of the tool
  int wakeFd_ = -1;       // eventfd: Stop() wakes the loop
  int openWatchFd_ = -1;  // inotify on the slave path: the tool opens and closes it
  std::thread thread_;
  std::atomic<bool> stopRequested_{false};
  platform::Clock::time_point epoch_{};
  platform::Clock::duration byteTime_{};

  // Serve thread only.
  std::deque<PendingByte> outbox_;
  bool writeBlocked_ = false;
  bool poweredCycled_ = false;
  std::uint32_t noiseState_ = 0x12345678;
  bool Storming() const;   // call with mutex_ held
  void SendStorm();
  platform::Clock::time_point rxLineFreeAt_{};
  platform::Clock::time_point txLineFreeAt_{};

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::uint64_t generation_ = 0;
  std::optional<DeviceProtocol> protocol_;
  Bytes received_;
  Bytes sent_;
  int toolOpens_ = 0;
  int toolCloses_ = 0;
  int toolDrops_ = 0;  // the tool's opens a vanishing port ended
  bool vanished_ = false;
  bool vanishedOnce_ = false;  // a vanishing fault fires once
  bool absent_ = false;
  int returns_ = 0;
  std::vector<platform::Clock::duration> requestGaps_, confirmPauses_, frameGaps_;
  // When the tool's last request, confirmation and whole frame came.
  std::optional<platform::Clock::time_point> lastRequestAt_, lastConfirmAt_, lastFrameEndAt_;

  void CheckTiming(std::uint8_t byte, bool confirmedBefore, std::size_t framesBefore, bool frameStarts,
                   platform::Clock::time_point at);  // call with mutex_ held
};

}  // namespace sim
