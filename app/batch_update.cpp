#include "app/batch_update.h"

#include <chrono>

#include "app/batch_messages.h"
#include "link/communication_com.h"
#include "link/update_file.h"
#include "platform/clock.h"
#include "platform/read_only_file.h"
#include "platform/serial_port.h"
#include "platform/termination.h"

namespace {

constexpr int kLongestWaitSeconds = 300;
constexpr int kPauseBetweenAttemptsMs = 10;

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

platform::Clock::time_point HandshakeDeadline(int timeoutSeconds) {
  return platform::Clock::now() + HandshakeWaitingTime(timeoutSeconds);
}

// Opens, measures, decodes and checks the whole update file.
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

// A termination request: the port closes as the link object goes.
BatchOutcome StoppedOutcome(BatchObserver& watch) {
  watch.Finished();
  const int signal = platform::TerminationRequested();
  return {kBatchStoppedBySignalBase + signal, StoppedBySignalText(signal)};
}

}  // namespace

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

BatchOutcome BatchUpdate(C_Debug_Log& log, const BatchParameters& parameters, BatchObserver* observer) {
  BatchObserver silent;
  BatchObserver& watch = observer ? *observer : silent;
  CCommunication_COM link(log);

  if (int openResult = link.COM_Open(parameters.port, parameters.baud, 0, 8, 0); openResult != 0) {
    return {kBatchPortFailed, PortFailureText(parameters, link, openResult)};
  }

  // The operator power-cycles the device for the handshake; a file that
  // cannot be sent is found before that, not after.
  if (BatchOutcome refusal = CheckUpdateFile(parameters); refusal.code != kBatchOk) return refusal;

  const auto deadline = HandshakeDeadline(parameters.timeout);
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::seconds>(deadline - platform::Clock::now()).count();
    watch.WaitingForBootloader(left > 0 ? static_cast<int>(left) : 0);
    if (link.COM_SynchroniseBootloader() == 0) break;
    if (platform::TerminationRequested()) return StoppedOutcome(watch);
    // A port that has gone answers every attempt at once with the same
    // error; waiting out the deadline would only hide it.
    if (platform::IsDeviceGone(link.LastSystemError())) {
      watch.Finished();
      return {kBatchPortFailed, PortVanishedText(parameters, link)};
    }
    platform::SleepUntil(platform::Clock::now() + std::chrono::milliseconds(kPauseBetweenAttemptsMs));
    if (platform::TerminationRequested()) return StoppedOutcome(watch);
    if (platform::Clock::now() > deadline) {
      watch.Finished();
      return {kBatchNoHandshake, NoHandshakeText(parameters, link)};
    }
  }

  {
    // Only opened and measured here; the transfer reads it itself.
    platform::ReadOnlyFile file(parameters.file);
    if (!file.IsOpen()) {
      watch.Finished();
      return {kBatchFileUnreadable, FileUnreadableText(parameters, file.Error())};
    }
    if (file.Length() < 2) {
      watch.Finished();
      return {kBatchFileTooShort, FileTooShortText(parameters, file.Length())};
    }
  }

  ObserverProgress progress(watch);
  int transferResult = link.COM_UpdateAVR(parameters.file, &progress);
  if (platform::TerminationRequested()) return StoppedOutcome(watch);
  watch.Finished();
  int code = MapTransferResult(transferResult, link.m_bNotValidDevice);
  return {code, code == kBatchOk ? std::string() : TransferFailureText(code, parameters, link)};
}
