#include "run_veltrona.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

#include "tests/support/update_file.h"
#include "tests/support/wine_paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A temporary file for one output stream, removed when the object goes.
class CapturedOutput {
 public:
  explicit CapturedOutput(const char* name) {
    path_ = std::string("/tmp/veltrona-") + name + "-XXXXXX";
    fd_ = mkstemp(path_.data());
    if (fd_ < 0) error_ = std::strerror(errno);
  }
  ~CapturedOutput() {
    if (fd_ >= 0) {
      close(fd_);
      unlink(path_.c_str());
    }
  }
  int Fd() const { return fd_; }
  const std::string& Error() const { return error_; }
  std::string Text() const { return fd_ >= 0 ? test_support::ReadTextFile(path_) : std::string(); }

 private:
  std::string path_;
  int fd_ = -1;
  std::string error_;
};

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

using test_support::OnDriveZ;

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

// Links COMn of the Wine prefix's dosdevices folder, where the Windows
// program finds it, to the link comN of the test's port map, and puts back
// what was there before when the run is over. Linked, not copied: a port
// that vanishes and comes back is mapped again while the program runs.
class DosDevicePorts {
 public:
  DosDevicePorts() {
    const char* map = std::getenv("VELTRONA_PORTS");
    if (!map || !fs::is_directory(map)) return;
    folder_ = test_support::WineDosDevicesFolder();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(map, error)) {
      if (!entry.is_symlink() || entry.path().filename().string().rfind("com", 0) != 0) continue;
      fs::path link = folder_ / entry.path().filename();
      Replaced replaced{link, std::nullopt};
      if (fs::is_symlink(link)) replaced.previous = fs::read_symlink(link, error);
      fs::remove(link, error);
      fs::create_symlink(entry.path(), link, error);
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

std::string WindowsLauncher() {
  const std::vector<std::string> words = ProgramWords();
  return words.empty() ? std::string() : words.front();
}

// Windows' wording differs between its versions and Wine; its number does not.
const char* NoSuchFileText() { return RunsWindowsBuild() ? "(error 2)" : "No such file"; }

namespace {

// Runs `words` (program and arguments) with `environment`, output to files.
VeltronaRun Spawn(std::vector<std::string> words, std::vector<std::string> environment,
                  const VeltronaRunOptions& options) {
  VeltronaRun run;
  CapturedOutput err("stderr");
  CapturedOutput out("stdout");
  if (err.Fd() < 0 || out.Fd() < 0) {
    run.standardError = "test harness: cannot create a temporary file: " + err.Error() + out.Error();
    return run;
  }
  int closedPipe[2] = {-1, -1};
  if (options.outputToClosedPipes) {
    if (pipe(closedPipe) != 0) {
      run.standardError = std::string("test harness: pipe: ") + std::strerror(errno);
      return run;
    }
    close(closedPipe[0]);
  }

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
  posix_spawn_file_actions_adddup2(&actions, options.outputToClosedPipes ? closedPipe[1] : err.Fd(), STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, options.outputToClosedPipes ? closedPipe[1] : out.Fd(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  auto start = std::chrono::steady_clock::now();
  int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (closedPipe[1] >= 0) close(closedPipe[1]);
  if (spawnError != 0) {
    run.standardError = std::string("test harness: cannot start veltrona: ") + std::strerror(spawnError);
    return run;
  }
  if (options.whileRunning) options.whileRunning(pid);
  int status = 0;
  rusage usage{};
  pid_t reaped;
  while ((reaped = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  run.took = std::chrono::steady_clock::now() - start;
  if (reaped != pid) {
    run.standardError = std::string("test harness: wait4: ") + std::strerror(errno);
    return run;
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  run.processorSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.maxResidentKiB = usage.ru_maxrss;
  run.standardError = err.Text();
  run.standardOutput = out.Text();
  return run;
}

}  // namespace

VeltronaRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const VeltronaRunOptions& options) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
  return Spawn(words, environment, options);
}

VeltronaRun RunVeltrona(const std::vector<std::string>& arguments, const VeltronaRunOptions& options) {
  if (!RunsWindowsBuild()) return RunProgram(VELTRONA_BINARY, arguments, options);
  std::vector<std::string> words = ProgramWords();
  for (const std::string& argument : arguments) words.push_back(ForWindows(argument));
  DosDevicePorts ports;
  VeltronaRun run = Spawn(words, Environment(), options);
  run.standardError = WithoutCarriageReturns(run.standardError);
  run.standardOutput = WithoutCarriageReturns(run.standardOutput);
  return run;
}
