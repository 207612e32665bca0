#pragma once

#include <string>
#include <vector>

inline constexpr const char* kCheckOption = "--check";

// veltrona --check FILE: reads and checks an update file at the desk, with
// no device. Prints its frames, image bytes, file bytes and SHA-256 and
// returns 0, or the file's exit code (-3, -4, -5, -6) with the line the
// unattended update would give. `tokens` is the whole command line.
int RunFileCheck(const std::vector<std::string>& tokens);
