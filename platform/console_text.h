#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Writes UTF-8 text to standard output or standard error, in the form the
// reader there takes, and flushes it: every message and progress line of
// the program goes out through here, so accented letters arrive whole.
void WriteText(std::FILE* stream, std::string_view utf8);

// printf-style formatting into a string, for texts handed to WriteText.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
