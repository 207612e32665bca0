#pragma once

#include <string>

namespace platform::win32 {

// A path as the system's wide-character calls take it. The window and the
// command line hand on file names in UTF-8; a name that is not valid UTF-8
// (bytes in the ANSI code page) is read as ANSI.
std::wstring WidePathName(const std::string& path);

}  // namespace platform::win32
