#pragma once

#include <string>
#include <vector>

namespace platform {

// The program's arguments (argv[1] on) in UTF-8, the text the program works
// in. Where the run time hands `argv` in another character set (Windows: the
// ANSI code page, which cannot hold every file name), they are read again
// from the system in full.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace platform
