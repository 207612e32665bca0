#pragma once

#include <QString>

namespace ui {

// The text the user reads for a transfer's result and the link's
// not-valid-device flag.
QString TransferResultMessage(int result, bool notValidDevice);

}  // namespace ui
