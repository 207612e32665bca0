#include "ui/transfer_result_message.h"

namespace ui {
namespace {

// The transfer's result when the port's status cannot be read.
constexpr int kPortStatusFailed = -8;

}  // namespace

// Rows are tried from the top: the named results win over the flag.
std::string TransferResultMessage(int result, bool notValidDevice) {
  if (result == 0 && !notValidDevice) return "Programming successful";
  switch (result) {
    case -99: return "Error: BootLoader is hanging!";
    case -10:
    case -9: return "Error: No or wrong response from target device!";
    case -7: return "Error: unable to send data!";
    case -6:
    case -3: return "Error: Format error in update file!";
    case -5:
    case -2: return "Error: can not read update file!";
    default: break;
  }
  if (notValidDevice) return "Error: this is not a valid device!";
  // The port could no longer be asked for its input: the adapter was pulled
  // out or the device's port vanished.
  if (result == kPortStatusFailed) return "Error: connection to the device lost!";
  return "Update_AVR() = " + std::to_string(result) + "\n";
}

}  // namespace ui
