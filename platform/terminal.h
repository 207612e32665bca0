#pragma once

namespace platform {

// True while standard error goes to a terminal a person watches, not to a
// file or a pipe of a calling script.
bool StandardErrorIsTerminal();

}  // namespace platform
