// Process start of the command line: runs `veltrona --version` and
// `veltrona-sim --version` (a small program without the log or any GUI
// library) alternately, many times each, and prints the median and the 90th
// percentile of the wall time and the largest resident set of each.
//
//   version_bench [RUNS]     (default 200 each)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/process_run.h"

namespace {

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
      // Its error output stays on the terminal, to tell why a run failed.
      const bench::ProcessRun run = bench::RunProcess({s.program, "--version"}, /*quietErrors=*/false);
      if (run.status != 0) {
        std::fprintf(stderr, "version_bench: %s failed\n", s.program);
        return 1;
      }
      s.milliseconds.push_back(run.wallSeconds * 1000);
      s.maxResidentKiB = std::max(s.maxResidentKiB, run.maxResidentKiB);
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
