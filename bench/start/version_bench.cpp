// Process start of the command line: runs `veltrona --version` and
// `veltrona-sim --version` (a small program without the log or any GUI
// library) alternately, many times each, and prints the median and the 90th
// percentile of the wall time and the largest resident set of each.
//
//   version_bench [RUNS]     (default 200 each)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
  double milliseconds = 0;
  long maxResidentKiB = 0;
};

bool RunOnce(const char* program, Sample& sample) {
  char* argv[] = {const_cast<char*>(program), const_cast<char*>("--version"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  int error = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  sample.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  sample.maxResidentKiB = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

struct Series {
  const char* name;
  const char* program;
  std::vector<double> milliseconds;
  long maxResidentKiB = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  if (runs < 1) {
    std::fprintf(stderr, "usage: version_bench [RUNS]\n");
    return 2;
  }
  Series series[] = {{"veltrona --version", VELTRONA_BINARY, {}, 0},
                     {"veltrona-sim --version", VELTRONA_SIM_BINARY, {}, 0}};
  // Alternating, so a change in the machine's load falls on both alike.
  for (int i = 0; i < runs; ++i) {
    for (Series& s : series) {
      Sample sample;
      if (!RunOnce(s.program, sample)) {
        std::fprintf(stderr, "version_bench: %s failed\n", s.program);
        return 1;
      }
      s.milliseconds.push_back(sample.milliseconds);
      s.maxResidentKiB = std::max(s.maxResidentKiB, sample.maxResidentKiB);
    }
  }
  std::printf("%-24s %10s %10s %12s\n", "", "median ms", "p90 ms", "max RSS KiB");
  for (const Series& s : series) {
    std::printf("%-24s %10.2f %10.2f %12ld\n", s.name, Percentile(s.milliseconds, 0.5), Percentile(s.milliseconds, 0.9),
                s.maxResidentKiB);
  }
  std::printf("ratio of medians: %.2f (%d runs each)\n",
              Percentile(series[0].milliseconds, 0.5) / Percentile(series[1].milliseconds, 0.5), runs);
  return 0;
}
