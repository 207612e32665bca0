#include "tests/support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

std::string SimProcess::ExecutablePath() { return VELTRONA_SIM_EXECUTABLE; }

SimProcess::~SimProcess() {
  Reap(true);
  CloseFd(stdoutFd_);
  CloseFd(stderrFd_);
}

bool SimProcess::Start(const std::vector<std::string>& arguments, bool expectPath) {
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  if (pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::string executable = ExecutablePath();
  std::vector<char*> argv{executable.data()};
  std::vector<std::string> copies(arguments);
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int error = posix_spawn(&pid_, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  stdoutFd_ = out[0];
  stderrFd_ = err[0];
  if (error != 0) {
    pid_ = -1;
    stderr_ = "cannot start " + executable + ": " + std::strerror(error);
    return false;
  }
  if (!expectPath) return true;
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  Pump(deadline, [this] { return stdout_.find('\n') != std::string::npos; });
  std::size_t end = stdout_.find('\n');
  if (end == std::string::npos) return false;
  slavePath_ = stdout_.substr(0, end);
  return !slavePath_.empty();
}

template <typename Done>
bool SimProcess::Pump(Clock::time_point deadline, Done done) {
  while (!done()) {
    pollfd fds[2] = {{stdoutFd_, POLLIN, 0}, {stderrFd_, POLLIN, 0}};
    if (fds[0].fd < 0 && fds[1].fd < 0) return true;  // both closed: nothing more will come
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    int ready = poll(fds, 2, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return false;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? stdout_ : stderr_).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        CloseFd(i == 0 ? stdoutFd_ : stderrFd_);
      }
    }
  }
  return true;
}

std::optional<int> SimProcess::WaitForExit(std::chrono::milliseconds max) {
  if (exitCode_ || pid_ < 0) return exitCode_;
  // The child's pipes reach end of file when it exits; then waitpid returns
  // at once.
  bool ended = Pump(Clock::now() + max, [this] { return stdoutFd_ < 0 && stderrFd_ < 0; });
  if (!ended) return std::nullopt;
  Reap(false);
  return exitCode_;
}

void SimProcess::Signal(int signal) {
  if (pid_ > 0 && !exitCode_) ::kill(pid_, signal);
}

void SimProcess::Reap(bool force) {
  if (pid_ <= 0 || exitCode_) return;
  if (force) {
    ::kill(pid_, SIGTERM);
    if (!Pump(Clock::now() + std::chrono::seconds(5), [this] { return stdoutFd_ < 0 && stderrFd_ < 0; })) {
      ::kill(pid_, SIGKILL);
    }
  }
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace test_support
