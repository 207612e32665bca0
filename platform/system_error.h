#pragma once

#include <string>

namespace platform {

// The system's own wording of one of its error numbers (the numbers the
// platform layer hands back), for messages to the user.
std::string SystemErrorText(int error);

// What a user can do about a port that would not open with `error`: a short
// hint in parentheses, or "" when there is nothing to add.
std::string PortOpenAdvice(int error);

}  // namespace platform
