#pragma once

#include <string>

namespace platform {

// Full path of the program file this process runs; empty if the system
// cannot tell.
std::string RunningProgramPath();

// Sets `name` in this process's environment to `value` unless it already
// holds a non-empty value; programs started from here inherit it.
void SetEnvironmentDefault(const char* name, const std::string& value);

// Replaces this process by the program at `path`, started with `argv`. The
// process keeps its id and its parent, so whatever that program returns is
// this process's exit status. Returns only on failure, with the system's
// error number.
int ReplaceProcess(const std::string& path, char** argv);

}  // namespace platform
