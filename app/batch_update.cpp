#include "app/batch_update.h"

#include <chrono>

#include "app/batch_messages.h"
#include "link/communication_com.h"
#include "link/update_file.h"
#include "platform/clock.h"
#include "platform/read_only_file.h"
#include "platform/termination.h"

namespace {

constexpr int kLongestWaitSeconds = 300;

// Forwards the transfer's percentages to the observer.
class ObserverProgress : public ProgressSink {
 public:
  explicit ObserverProgress(BatchObserver& observer) : observer_(observer) {}
  void SetRange(int, int) override {}
  void SetPos(int position) override {
    if (position != last_) observer_.Transferring(last_ = position);
  }

 private:
  BatchObserver& observer_;
  int last_ = -1;
};

// Hands the wait's news on to the batch observer, with the port's name.
class WaitWatch : public BootloaderWaitObserver {
 public:
  WaitWatch(BatchObserver& observer, const BatchParameters& parameters, const CCommunication_COM& link)
      : observer_(observer), parameters_(parameters), link_(link) {}
  void Waiting(int secondsLeft) override { observer_.WaitingForBootloader(secondsLeft); }
  void PortVanished(int systemError, int secondsLeft) override {
    vanishError = systemError;
    observer_.PortVanished(PortName(parameters_, link_), secondsLeft);
  }
  void PortBack() override { observer_.PortBack(); }

  int vanishError = 0;  // the system's error when the port vanished

 private:
  BatchObserver& observer_;
  const BatchParameters& parameters_;
  const CCommunication_COM& link_;
};

platform::Clock::time_point HandshakeDeadline(int timeoutSeconds) {
  return platform::Clock::now() + HandshakeWaitingTime(timeoutSeconds);
}

// A termination request: the port closes as the link object goes.
BatchOutcome StoppedOutcome() {
  const int signal = platform::TerminationRequested();
  return {kBatchStoppedBySignalBase + signal, StoppedBySignalText(signal)};
}

}  // namespace

BatchOutcome CheckUpdateFile(const BatchParameters& parameters) {
  UpdateImage image;
  const UpdateFileLoad load = LoadUpdateFile(parameters.file, image);
  using Outcome = UpdateFileLoad::Outcome;
  if (load.outcome == Outcome::CannotOpen) {
    return {kBatchFileUnreadable, FileUnreadableText(parameters, load.systemError)};
  }
  if (load.length < 2) return {kBatchFileTooShort, FileTooShortText(parameters, load.length)};
  switch (load.outcome) {
    case Outcome::Ok: return {};
    case Outcome::TooLarge:
    case Outcome::OddLength:
    case Outcome::Malformed: return {kBatchFileMalformed, MalformedFileText(parameters, load)};
    case Outcome::ReadFailed: return {kBatchTransferReadFailed, FileReadFailedText(parameters, load.systemError)};
    default: return {kBatchOtherFailure, FileReadFailedText(parameters, load.systemError)};
  }
}

std::chrono::seconds HandshakeWaitingTime(int timeoutSeconds) {
  return std::chrono::seconds(
      (timeoutSeconds == 0 || timeoutSeconds > kLongestWaitSeconds) ? kLongestWaitSeconds : timeoutSeconds);
}

int MapTransferResult(int transferResult, bool notValidDevice) {
  switch (transferResult) {
    case 0: return notValidDevice ? kBatchNotValidDevice : kBatchOk;
    case -99: return kBatchNotReady;
    case -10:
    case -9: return kBatchNoResponse;
    case -7: return kBatchSendFailed;
    case -6:
    case -3: return kBatchFileMalformed;
    case -5:
    case -2: return kBatchTransferReadFailed;
    default: return notValidDevice ? kBatchNotValidDevice : kBatchOtherFailure;
  }
}

namespace {

// The steps of one update on `link`; `identity` receives the bootloader's
// answer once the handshake has succeeded.
BatchOutcome UpdateSteps(CCommunication_COM& link, const BatchParameters& parameters, BatchObserver& watch,
                         std::optional<BootloaderInfo>& identity) {
  if (int openResult = link.COM_Open(parameters.port, parameters.baud, 0, 8, 0); openResult != 0) {
    return {kBatchPortFailed, PortFailureText(parameters, link, openResult)};
  }

  // The operator power-cycles the device for the handshake; a file that
  // cannot be sent is found before that, not after.
  if (BatchOutcome refusal = CheckUpdateFile(parameters); refusal.code != kBatchOk) return refusal;

  // A device powered over its USB cable takes its port along when it is
  // switched off: the wait looks for the port until the deadline.
  WaitWatch waitWatch(watch, parameters, link);
  BootloaderWait wait;
  wait.deadline = HandshakeDeadline(parameters.timeout);
  wait.observer = &waitWatch;
  switch (link.COM_WaitForBootloader(wait)) {
    case BootloaderWaitEnd::kAnswered: break;
    case BootloaderWaitEnd::kStopped:
    case BootloaderWaitEnd::kCancelled:  // no cancel is given here: only a stop ends the wait early
      return StoppedOutcome();
    case BootloaderWaitEnd::kPortGone:
      return {kBatchPortFailed, PortGoneText(parameters, link, waitWatch.vanishError)};
    case BootloaderWaitEnd::kTimedOut:
      return {kBatchNoHandshake, NoHandshakeText(parameters, link)};
  }
  identity = link.m_info;

  {
    // Only opened and measured here; the transfer reads it itself.
    platform::ReadOnlyFile file(parameters.file);
    if (!file.IsOpen()) {
      return {kBatchFileUnreadable, FileUnreadableText(parameters, file.Error())};
    }
    if (file.Length() < 2) {
      return {kBatchFileTooShort, FileTooShortText(parameters, file.Length())};
    }
  }

  ObserverProgress progress(watch);
  int transferResult = link.COM_UpdateAVR(parameters.file, &progress);
  if (platform::TerminationRequested()) return StoppedOutcome();
  int code = MapTransferResult(transferResult, link.m_bNotValidDevice);
  return {code, code == kBatchOk ? std::string() : TransferFailureText(code, parameters, link)};
}

}  // namespace

BatchOutcome BatchUpdate(C_Debug_Log& log, const BatchParameters& parameters, BatchObserver* observer,
                         const std::string& logTag) {
  BatchObserver silent;
  BatchObserver& watch = observer ? *observer : silent;
  const auto started = std::chrono::system_clock::now();
  std::optional<BootloaderInfo> identity;
  BatchOutcome outcome;
  {
    CCommunication_COM link(log);
    link.SetLogTag(logTag);
    outcome = UpdateSteps(link, parameters, watch, identity);
    watch.Finished();
    outcome.devicePath = link.DevicePath();
    outcome.resentFrames = link.ResentFrames();
  }  // the port is closed and released before the run counts as ended
  outcome.bootloader = identity;
  outcome.started = started;
  outcome.ended = std::chrono::system_clock::now();
  return outcome;
}
