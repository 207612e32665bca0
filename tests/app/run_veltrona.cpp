#include "run_veltrona.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/update_file.h"

extern char** environ;

VeltronaRun RunVeltrona(const std::vector<std::string>& arguments) { return RunProgram(VELTRONA_BINARY, arguments); }

VeltronaRun RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  VeltronaRun run;
  char errPath[] = "/tmp/veltrona-stderr-XXXXXX";
  char outPath[] = "/tmp/veltrona-stdout-XXXXXX";
  int errFd = mkstemp(errPath);
  int outFd = mkstemp(outPath);

  std::vector<std::string> all = {program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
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
