// Processor time the log costs with all four outputs on and nothing logged:
// the process idles for ten seconds while only the worker could run.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "bench_log_dir.h"
#include "debuglog/debug_log.h"

namespace {

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
  BenchLogDir dir;
  C_Debug_Log log;
  log.SetDataFormat(2);
  log.SetMaxLevel(5);
  log.EnableOutputs(true, true, true, true);

  const double cpuBefore = ProcessCpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;

  std::printf("idle worker, all outputs on: cpu %.6f s over wall %.3f s = %.4f %% of a core\n", cpu, wall.count(),
              100.0 * cpu / wall.count());
  return 0;
}
