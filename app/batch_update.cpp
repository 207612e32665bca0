#include "app/batch_update.h"

#include <chrono>

#include "app/batch_messages.h"
#include "link/communication_com.h"
#include "platform/clock.h"
#include "platform/read_only_file.h"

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
  int seconds = (timeoutSeconds == 0 || timeoutSeconds > kLongestWaitSeconds) ? kLongestWaitSeconds : timeoutSeconds;
  return platform::Clock::now() + std::chrono::seconds(seconds);
}

}  // namespace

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

  if (link.COM_Open(parameters.port, parameters.baud, 0, 8, 0) != 0) {
    return {kBatchPortFailed, PortFailureText(parameters, link)};
  }

  const auto deadline = HandshakeDeadline(parameters.timeout);
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::seconds>(deadline - platform::Clock::now()).count();
    watch.WaitingForBootloader(left > 0 ? static_cast<int>(left) : 0);
    if (link.COM_SynchroniseBootloader() == 0) break;
    platform::SleepUntil(platform::Clock::now() + std::chrono::milliseconds(kPauseBetweenAttemptsMs));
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
  watch.Finished();
  int code = MapTransferResult(transferResult, link.m_bNotValidDevice);
  return {code, code == kBatchOk ? std::string() : TransferFailureText(code, parameters, link)};
}
