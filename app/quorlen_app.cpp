#include "app/quorlen_app.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/batch_update.h"
#include "app/command_line.h"
#include "app/log_start.h"
#include "app/terminal_progress.h"
#include "app/usage.h"
#include "app/window_entry.h"
#include "platform/console_text.h"
#include "platform/program_arguments.h"
#include "platform/terminal.h"
#include "platform/termination.h"

namespace {

constexpr std::size_t kShortestFileName = 8;

bool IsOnly(const std::string& commandLine, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (commandLine == word) return true;
  }
  return false;
}

// The options' text in UTF-8, so that a file name with any letter reaches
// the file system and the messages whole.
std::string CommandLineInUtf8(int argc, char** argv) {
  const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
  std::vector<const char*> words = {argc > 0 ? argv[0] : ""};
  for (const std::string& argument : arguments) words.push_back(argument.c_str());
  return CommandLineText(static_cast<int>(words.size()), words.data());
}

}  // namespace

int CQuorlenApp::Run(int argc, char** argv) {
  // A calling script that stopped reading our output must still get the
  // exit code, not a death by SIGPIPE.
  platform::IgnoreBrokenPipes();
  m_nExitCode = InitInstance(argc, argv);
  return m_nExitCode;
}

int CQuorlenApp::InitInstance(int argc, char** argv) {
  // The window sets the log up on its side, where it may be a program of
  // its own that must not find the log files already taken.
  const std::string commandLine = CommandLineInUtf8(argc, argv);
  if (commandLine.empty()) return RunWindow(argc, argv);

  StartApplicationLog(m_debugLog);

  // Extras a shell user expects; each only as the whole command line, so no
  // update command line changes meaning.
  if (IsOnly(commandLine, {"--help", "-h", "/?"})) {
    PrintUsage(stdout);
    return 0;
  }
  if (IsOnly(commandLine, {"--version"})) {
    platform::WriteText(stdout, std::string("veltrona ") + kVeltronaVersion + "\n");
    return 0;
  }
  if (IsOnly(commandLine, {"--list-ports"})) {
    PrintComPorts(stdout);
    return 0;
  }
  return RunUnattended(commandLine);
}

int CQuorlenApp::RunWindow(int argc, char** argv) {
  return ShowMainWindow(argc, argv, m_debugLog);
}

int CQuorlenApp::RunUnattended(const std::string& commandLine) {
  const BatchParameters parameters = ParseCommandLine(commandLine);
  if (parameters.file.size() < kShortestFileName) {
    // No window in unattended mode, and exit code 0 would tell the calling
    // script that the update succeeded.
    platform::WriteText(stderr, "Dateiname zu kurz oder unvollständig!\n");
    return kBatchFileNameTooShort;
  }
  // Ctrl+C or a kill stops the update at its next wait; the port is closed
  // and released and the log drained before the process ends.
  platform::CatchTerminationRequests();
  TerminalProgress terminal(stderr, platform::StandardErrorIsTerminal());
  BatchOutcome outcome = BatchUpdate(m_debugLog, parameters, &terminal);
  if (outcome.code != kBatchOk) platform::WriteText(stderr, "veltrona: " + outcome.cause + "\n");
  return outcome.code;
}
