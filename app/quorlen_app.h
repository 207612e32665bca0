#pragma once

#include "debuglog/debug_log.h"

// The application: owns the diagnostic log for the whole run, decides between
// the window and an unattended update, and supplies the exit code.
class CQuorlenApp {
 public:
  CQuorlenApp() = default;

  // Runs the program for `argv` and returns its exit code.
  int Run(int argc, char** argv);

 private:
  int InitInstance(int argc, char** argv);
  int RunWindow(int argc, char** argv);
  int RunUnattended(const std::string& commandLine);

  C_Debug_Log m_debugLog;
  int m_nExitCode = 0;
};
