#pragma once

#include <string>

namespace ui {

// The text the user reads for a transfer's result and the link's
// not-valid-device flag.
std::string TransferResultMessage(int result, bool notValidDevice);

}  // namespace ui
