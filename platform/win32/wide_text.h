#pragma once

#include <windows.h>

#include <string>

namespace platform::win32 {

// The program speaks UTF-8, the system's W functions UTF-16. Bytes that are
// not valid in `codePage` become the replacement character rather than
// cutting the text short; with `strict` they make the result empty instead.
std::wstring Widen(const std::string& text, UINT codePage = CP_UTF8, bool strict = false);
std::string Narrow(const std::wstring& text);

}  // namespace platform::win32
