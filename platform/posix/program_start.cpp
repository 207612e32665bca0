#include "platform/program_start.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

std::string RunningProgramPath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

void SetEnvironmentDefault(const char* name, const std::string& value) {
  const char* current = std::getenv(name);
  if (current == nullptr || *current == '\0') setenv(name, value.c_str(), 1);
}

int ReplaceProcess(const std::string& path, char** argv) {
  // A blocked signal stays blocked across exec: the new program must see a
  // SIGINT or SIGTERM as it would when started from the shell.
  sigset_t none, previous;
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &none, &previous);
  execv(path.c_str(), argv);
  int error = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

}  // namespace platform
