#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "link/bootloader_info.h"

class C_Debug_Log;

// Exit codes of an unattended update.
enum BatchResult : int {
  kBatchOk = 0,
  kBatchPortFailed = -1,
  kBatchNoHandshake = -2,
  kBatchFileTooShort = -3,
  kBatchFileUnreadable = -4,
  kBatchTransferReadFailed = -5,
  kBatchFileMalformed = -6,
  kBatchSendFailed = -7,
  kBatchNoResponse = -8,
  kBatchNotValidDevice = -9,
  kBatchOtherFailure = -10,
  kBatchFileNameTooShort = -11,
  // Several ports, or a record: not every device was updated and recorded.
  kBatchIncomplete = -12,
  kBatchNotReady = -99,
  // Stopped by a termination signal: 128 plus its number, as a shell
  // reports a process that a signal ended (SIGINT 130, SIGTERM 143).
  kBatchStoppedBySignalBase = 128,
};

// Follows an unattended update for a person at a terminal; all optional.
class BatchObserver {
 public:
  virtual ~BatchObserver() = default;
  virtual void WaitingForBootloader(int /*secondsLeft*/) {}
  // The port, named by `port` ("COM5 (/dev/...)"), vanished while waiting
  // for the bootloader; it is looked for until the deadline, `secondsLeft`
  // from now. WaitingForBootloader goes on meanwhile.
  virtual void PortVanished(const std::string& /*port*/, int /*secondsLeft*/) {}
  // The vanished port is back and open again.
  virtual void PortBack() {}
  virtual void Transferring(int /*percent*/) {}
  // Once, when the update has ended, whatever the way.
  virtual void Finished() {}
};

struct BatchOutcome {
  int code = kBatchOk;
  std::string cause;  // one line for the user when code is not 0

  // What the record of the device holds beside the result.
  std::string devicePath;                    // what the port number led to; empty when nothing
  std::optional<BootloaderInfo> bootloader;  // once the bootloader has answered
  int resentFrames = 0;                      // frames sent again during the transfer
  std::chrono::system_clock::time_point started, ended;  // the port's whole run, closing included
};

// Opens the port, repeats the handshake until the bootloader answers or the
// waiting time is over, checks the file and transfers it. The port is closed
// on every way out. `logTag` names the port in the log's lines when several
// updates run at once; empty for one.
BatchOutcome BatchUpdate(C_Debug_Log& log, const BatchParameters& parameters, BatchObserver* observer,
                         const std::string& logTag = {});

// Opens, measures, decodes and checks the whole update file: the refusal
// BatchUpdate gives before it asks for the bootloader, or code 0.
BatchOutcome CheckUpdateFile(const BatchParameters& parameters);

// How long the handshake is repeated for /T:`timeoutSeconds`: 0 and values
// above 300 mean 300 s; a negative value gives one attempt.
std::chrono::seconds HandshakeWaitingTime(int timeoutSeconds);

// The exit code for a transfer's result and the not-a-valid-device flag.
int MapTransferResult(int transferResult, bool notValidDevice);
