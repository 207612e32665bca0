#pragma once

#include <string>

namespace ui::win32 {

// The logic speaks UTF-8, the W functions UTF-16. Invalid bytes become the
// replacement character rather than cutting the text short.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace ui::win32
