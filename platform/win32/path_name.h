#pragma once

#include <string>

namespace platform::win32 {

// A path as the system's wide-character calls take it. The window hands on
// file names in UTF-8; the command line gives them in the ANSI code page,
// which is seldom valid UTF-8 once it leaves plain ASCII. Valid UTF-8 is
// read as UTF-8, anything else as ANSI.
std::wstring WidePathName(const std::string& path);

}  // namespace platform::win32
