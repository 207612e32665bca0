#include "app/batch_messages.h"

#include "app/batch_update.h"
#include "app/reference_tables.h"
#include "link/communication_com.h"
#include "link/update_file.h"
#include "platform/com_ports.h"
#include "platform/system_error.h"
#include "platform/termination.h"

namespace {

std::string SystemText(int error) { return platform::SystemErrorText(error); }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// What the user typed for an option, or the number it stands for when the
// value came from elsewhere (a default, a port list).
std::string AsGiven(const std::string& typed, int number) { return typed.empty() ? std::to_string(number) : typed; }

}  // namespace

std::string PortName(const BatchParameters& parameters, const CCommunication_COM& link) {
  std::string text = "COM" + std::to_string(parameters.port);
  if (!link.DevicePath().empty()) text += " (" + link.DevicePath() + ")";
  return text;
}

std::string PortFailureText(const BatchParameters& parameters, const CCommunication_COM& link, int openResult) {
  if (openResult == -1) {
    return "port number " + AsGiven(parameters.portText, parameters.port) + " is not one of 1 to 64 (give /C:3 for COM3)";
  }
  if (openResult <= -2 && openResult >= -5) {
    return "baud rate " + AsGiven(parameters.baudText, parameters.baud) + " is not supported; use one of " +
           BaudRateList();
  }
  if (!link.IsOpen() && link.DevicePath().empty()) {
    return "COM" + std::to_string(parameters.port) + " has no device: map it with a link named com" +
           std::to_string(parameters.port) + " in " + platform::ComPortMapFolder();
  }
  const int error = link.LastSystemError();
  if (openResult <= -7) {
    return "cannot apply the line settings to " + PortName(parameters, link) + ": " + SystemText(error);
  }
  return "cannot open " + PortName(parameters, link) + ": " + SystemText(error) + platform::PortOpenAdvice(error);
}

std::string PortGoneText(const BatchParameters& parameters, const CCommunication_COM& link, int vanishError) {
  return PortName(parameters, link) + " is gone: it vanished while waiting for the bootloader (" +
         SystemText(vanishError) + ") and was not back by the end of the waiting time";
}

std::string NoHandshakeText(const BatchParameters& parameters, const CCommunication_COM& link) {
  // An attempt that failed on the port itself (an adapter pulled out) says
  // more than "no answer".
  if (int error = link.LastSystemError(); error != 0) {
    return "no answer from the bootloader on " + PortName(parameters, link) + " in the waiting time: " +
           SystemText(error) + " [" + link.LastFailure() + "]";
  }
  return "no answer from the bootloader on " + PortName(parameters, link) +
         " in the waiting time; switch the device off and on while waiting";
}

std::string FileUnreadableText(const BatchParameters& parameters, int systemError) {
  return "cannot open the update file " + Quoted(parameters.file) + ": " + SystemText(systemError);
}

std::string FileTooShortText(const BatchParameters& parameters, long long length) {
  return "the update file " + Quoted(parameters.file) + " holds " + std::to_string(length) +
         " bytes; an update needs at least 2";
}

std::string FileReadFailedText(const BatchParameters& parameters, int systemError) {
  return "cannot read the update file " + Quoted(parameters.file) + ": " +
         (systemError ? SystemText(systemError) : std::string("it ended early"));
}

std::string MalformedFileText(const BatchParameters& parameters, const UpdateFileLoad& load) {
  std::string defect;
  if (load.outcome == UpdateFileLoad::Outcome::TooLarge) {
    defect = "it holds " + std::to_string(load.length) + " bytes, more than the " +
             std::to_string(kMaxUpdateFileBytes) + " (" + std::to_string(kMaxUpdateFileBytes >> 20) +
             " MiB) an update file may hold";
  } else if (load.outcome == UpdateFileLoad::Outcome::OddLength) {
    defect = "its size is odd (" + std::to_string(load.length) + " bytes)";
  } else if (load.check.defect == ImageCheck::Defect::NonHexCharacter) {
    defect = "no hexadecimal digit at file offset " + std::to_string(load.check.offset);
  } else {
    defect = "format error (length " + std::to_string(load.check.payloadLength) + ") in the frame at image offset " +
             std::to_string(load.check.offset);
  }
  return "the update file " + Quoted(parameters.file) + " is not a valid update: " + defect + "; nothing was sent";
}

std::string StoppedBySignalText(int signal) {
  return "stopped by " + platform::TerminationSignalName(signal) + "; the port was closed and released";
}

std::string TransferFailureText(int code, const BatchParameters& parameters, const CCommunication_COM& link) {
  const int error = link.LastSystemError();
  const std::string detail = " [" + link.LastFailure() + "]";
  switch (code) {
    case kBatchTransferReadFailed:
      return "cannot read the update file " + Quoted(parameters.file) + ": " +
             (error ? SystemText(error) : std::string("it ended early")) + detail;
    case kBatchFileMalformed:
      return "the update file " + Quoted(parameters.file) + " is not a valid update; nothing was sent" + detail;
    case kBatchSendFailed:
      return "sending to " + PortName(parameters, link) + " failed: " + SystemText(error) + detail;
    case kBatchNoResponse:
      return "no or wrong response from the device during the transfer" +
             (error ? ": " + SystemText(error) : std::string()) + detail;
    case kBatchNotValidDevice:
      return "the bootloader marked this device as not a valid target for the update";
    case kBatchNotReady:
      return "the bootloader reported that it is not ready";
    default:
      return "the transfer failed" + (error ? ": " + SystemText(error) : std::string()) + detail;
  }
}
