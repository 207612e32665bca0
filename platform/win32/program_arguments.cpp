#include "platform/program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/wide_text.h"

namespace platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // argv holds the arguments in the ANSI code page: a name with a letter
  // outside it arrives with '?' in its place. The system's UTF-16 command
  // line holds them whole, split by the same rules.
  std::vector<std::string> arguments;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    if (count == argc) {
      for (int i = 1; i < count; ++i) arguments.push_back(win32::Narrow(wide[i]));
    }
    LocalFree(wide);
    if (count == argc) return arguments;
  }
  // Split differently than the run time did: its own, read as ANSI.
  arguments.clear();
  for (int i = 1; i < argc; ++i) arguments.push_back(win32::Narrow(win32::Widen(argv[i], CP_ACP)));
  return arguments;
}

}  // namespace platform
