#include "ui/transfer_result_message.h"

namespace ui {
namespace {

// The transfer's result when the port's status cannot be read.
constexpr int kPortStatusFailed = -8;

}  // namespace

// Rows are tried from the top: the named results win over the flag.
QString TransferResultMessage(int result, bool notValidDevice) {
  if (result == 0 && !notValidDevice) return QStringLiteral("Programming successful");
  switch (result) {
    case -99: return QStringLiteral("Error: BootLoader is hanging!");
    case -10:
    case -9: return QStringLiteral("Error: No or wrong response from target device!");
    case -7: return QStringLiteral("Error: unable to send data!");
    case -6:
    case -3: return QStringLiteral("Error: Format error in update file!");
    case -5:
    case -2: return QStringLiteral("Error: can not read update file!");
    default: break;
  }
  if (notValidDevice) return QStringLiteral("Error: this is not a valid device!");
  // The port could no longer be asked for its input: the adapter was pulled
  // out or the device's port vanished.
  if (result == kPortStatusFailed) return QStringLiteral("Error: connection to the device lost!");
  return QString::asprintf("Update_AVR() = %i\n", result);
}

}  // namespace ui
