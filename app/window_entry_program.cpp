// The window is a program of its own, started in place of this one. The
// command line and the unattended update so never load a GUI library, and
// the window keeps a single copy of everything static (the link's pump hook,
// the log): it runs alone in this process once started.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/window_entry.h"
#include "platform/console_text.h"
#include "platform/program_start.h"

namespace {

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

int ShowMainWindow(int&, char** argv, C_Debug_Log&) {
  // Installed and in the build tree alike, the window program lies at the
  // same place relative to this one (VELTRONA_WINDOW_FROM_PROGRAM, set by
  // the build), and has the same file name, so message boxes keep their
  // caption.
  const std::string folder = FolderOf(platform::RunningProgramPath());
  const std::string window = folder + "/" VELTRONA_WINDOW_FROM_PROGRAM;
  // The log files stay in this program's folder, not the window's.
  platform::SetEnvironmentDefault("VELTRONA_LOG_DIR", folder);
  int error = platform::ReplaceProcess(window, argv);
  platform::WriteText(stderr, "veltrona: cannot start the window " + window + " (" + std::strerror(error) +
                                  "); give options for an unattended update (see --help)\n");
  return kWindowNotStarted;
}
