#include "run_veltrona.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

#include "tests/support/update_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string WindowsCommand() {
  const char* command = std::getenv("VELTRONA_COMMAND");
  return command ? command : "";
}

// The command's words: the launcher and its arguments, split at blanks.
std::vector<std::string> ProgramWords() {
  std::vector<std::string> words;
  std::istringstream in(WindowsCommand());
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A Linux path as the Windows program reaches it: through drive Z:.
std::string OnDriveZ(const std::string& path) { return path.rfind('/', 0) == 0 ? "Z:" + path : path; }

std::string ForWindows(const std::string& argument) {
  if (argument.size() > 3 && (argument.rfind("/F:", 0) == 0 || argument.rfind("/f:", 0) == 0)) {
    return argument.substr(0, 3) + OnDriveZ(argument.substr(3));
  }
  return argument;
}

// The environment for the Windows program: its log folder on drive Z:.
std::vector<std::string> Environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    if (text.rfind("VELTRONA_LOG_DIR=", 0) == 0) {
      text = "VELTRONA_LOG_DIR=" + OnDriveZ(text.substr(std::strlen("VELTRONA_LOG_DIR=")));
    }
    entries.push_back(text);
  }
  return entries;
}

// Copies the links comN of the test's port map into the Wine prefix's
// dosdevices folder, where the Windows program finds COMn, and puts back
// what was there before when the run is over.
class DosDevicePorts {
 public:
  DosDevicePorts() {
    const char* map = std::getenv("VELTRONA_PORTS");
    if (!map || !fs::is_directory(map)) return;
    const char* prefix = std::getenv("WINEPREFIX");
    const char* home = std::getenv("HOME");
    folder_ = prefix ? fs::path(prefix) / "dosdevices" : fs::path(home ? home : "/") / ".wine" / "dosdevices";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(map, error)) {
      if (!entry.is_symlink() || entry.path().filename().string().rfind("com", 0) != 0) continue;
      fs::path link = folder_ / entry.path().filename();
      Replaced replaced{link, std::nullopt};
      if (fs::is_symlink(link)) replaced.previous = fs::read_symlink(link, error);
      fs::remove(link, error);
      fs::create_symlink(fs::read_symlink(entry.path(), error), link, error);
      replaced_.push_back(replaced);
    }
  }
  ~DosDevicePorts() {
    std::error_code error;
    for (const Replaced& replaced : replaced_) {
      fs::remove(replaced.link, error);
      if (replaced.previous) fs::create_symlink(*replaced.previous, replaced.link, error);
    }
  }

 private:
  struct Replaced {
    fs::path link;
    std::optional<fs::path> previous;
  };
  fs::path folder_;
  std::vector<Replaced> replaced_;
};

std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

bool RunsWindowsBuild() { return !WindowsCommand().empty(); }

// Windows' wording differs between its versions and Wine; its number does not.
const char* NoSuchFileText() { return RunsWindowsBuild() ? "(error 2)" : "No such file"; }

namespace {

// Runs `words` (program and arguments) with `environment`, output to files.
VeltronaRun Spawn(std::vector<std::string> words, std::vector<std::string> environment) {
  VeltronaRun run;
  char errPath[] = "/tmp/veltrona-stderr-XXXXXX";
  char outPath[] = "/tmp/veltrona-stdout-XXXXXX";
  int errFd = mkstemp(errPath);
  int outFd = mkstemp(outPath);

  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Output goes to files, never to a pipe: Wine's helper processes would
  // hold a pipe open long after the program ended.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(errFd);
  close(outFd);
  run.standardError = test_support::ReadTextFile(errPath);
  run.standardOutput = test_support::ReadTextFile(outPath);
  unlink(errPath);
  unlink(outPath);
  return run;
}

}  // namespace

VeltronaRun RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
  return Spawn(words, environment);
}

VeltronaRun RunVeltrona(const std::vector<std::string>& arguments) {
  if (!RunsWindowsBuild()) return RunProgram(VELTRONA_BINARY, arguments);
  std::vector<std::string> words = ProgramWords();
  for (const std::string& argument : arguments) words.push_back(ForWindows(argument));
  DosDevicePorts ports;
  VeltronaRun run = Spawn(words, Environment());
  run.standardError = WithoutCarriageReturns(run.standardError);
  run.standardOutput = WithoutCarriageReturns(run.standardOutput);
  return run;
}
