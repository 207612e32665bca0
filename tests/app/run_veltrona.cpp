#include "run_veltrona.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tests/support/update_file.h"

extern char** environ;

namespace {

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

}  // namespace

VeltronaRun RunVeltrona(const std::vector<std::string>& arguments, const VeltronaRunOptions& options) {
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

  std::vector<std::string> all = {VELTRONA_BINARY};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, options.outputToClosedPipes ? closedPipe[1] : err.Fd(), STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, options.outputToClosedPipes ? closedPipe[1] : out.Fd(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  auto start = std::chrono::steady_clock::now();
  int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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
