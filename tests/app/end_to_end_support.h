#pragma once

// What the end-to-end tests share: the update they send and the exit code
// as the shell sees it.

#include <string>

#include "tests/support/update_file.h"

namespace end_to_end {

// Two frames: 00 03 AA BB CC and 00 02 DD EE.
inline const std::string kGoodUpdate = "0003AABBCC0002DDEE";

// A Linux exit status is 8 bits wide.
inline int ShellStatus(int code) { return code & 0xFF; }

// Writes update.enc holding `text` in `folder` and returns its path.
inline std::string WriteFile(const std::string& folder, const std::string& text) {
  return test_support::WriteTextFile(folder + "/update.enc", text);
}

}  // namespace end_to_end
