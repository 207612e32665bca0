#pragma once

// Update files that the unattended update refuses before it asks for the
// bootloader, with the exit code and a part of the line on standard error.
// Shared by the end-to-end tests of the update and of --check.
#include <vector>

#include "run_veltrona.h"

struct RefusedUpdateFile {
  const char* name;
  const char* updateText;  // nullptr: no file at all
  int exitCode;
  const char* causeContains;
};

inline std::vector<RefusedUpdateFile> RefusedUpdateFiles() {
  return {
      {"missing", nullptr, -4, NoSuchFileText()},
      {"one byte", "0", -3, "holds 1 bytes"},
      {"odd size", "0001AAB", -6, "its size is odd (7 bytes)"},
      {"bad frame", "0001AA0003AABB", -6, "format error (length 3) in the frame at image offset 3"},
      {"no hexadecimal digit", "0001AZ", -6, "no hexadecimal digit at file offset 5"},
  };
}
