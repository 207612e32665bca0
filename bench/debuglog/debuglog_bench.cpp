// What logging costs the caller, and how fast the worker writes.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_log_dir.h"
#include "debuglog/debug_log.h"
#include "debuglog/debug_log_probe.h"

namespace {

const unsigned char kFrame[24] = {0x00, 0x16, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                  0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16};

void BM_LogTextAllOutputsOff(benchmark::State& state) {
  BenchLogDir dir;
  C_Debug_Log log;
  log.SetMaxLevel(5);
  for (auto _ : state) log.LogText(4, "COM_SendBuffer()", 30);
}
BENCHMARK(BM_LogTextAllOutputsOff);

void BM_LogDataAllOutputsOff(benchmark::State& state) {
  BenchLogDir dir;
  C_Debug_Log log;
  log.SetMaxLevel(5);
  for (auto _ : state) log.LogData(4, kFrame, sizeof kFrame, 31);
}
BENCHMARK(BM_LogDataAllOutputsOff);

// The caller's side of an accepted entry: filter, time stamp, copies and the
// append. The worker stands still while the clock runs and empties the queue
// between batches, so the queue stays small.
template <bool kText>
void AcceptedEntry(benchmark::State& state) {
  BenchLogDir dir;
  C_Debug_Log log;
  log.SetMaxLevel(5);
  log.EnableOutputs(true, true, false, false);
  constexpr int kBatch = 10000;
  int inBatch = 0;
  DebugLogProbe::PauseWorker(log);
  for (auto _ : state) {
    if (kText) {
      log.LogText(4, "~COM_SendBuffer() - done", 30);
    } else {
      log.LogData(4, kFrame, sizeof kFrame, 31);
    }
    if (++inBatch == kBatch) {
      state.PauseTiming();
      DebugLogProbe::ResumeWorker(log);
      DebugLogProbe::WaitUntilWritten(log, std::chrono::seconds(60));
      DebugLogProbe::PauseWorker(log);
      inBatch = 0;
      state.ResumeTiming();
    }
  }
  DebugLogProbe::ResumeWorker(log);
}
// The same with the worker idle, as while the link logs one entry every few
// milliseconds: each entry also pays for waking the worker.
void BM_LogTextAcceptedWakingIdleWorker(benchmark::State& state) {
  BenchLogDir dir;
  C_Debug_Log log;
  log.SetMaxLevel(5);
  log.EnableOutputs(true, true, false, false);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    log.LogText(4, "~COM_SendBuffer() - done", 30);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    DebugLogProbe::WaitUntilWritten(log, std::chrono::seconds(60));
  }
}
BENCHMARK(BM_LogTextAcceptedWakingIdleWorker)->UseManualTime();

void BM_LogTextAccepted(benchmark::State& state) { AcceptedEntry<true>(state); }
void BM_LogDataAccepted(benchmark::State& state) { AcceptedEntry<false>(state); }
BENCHMARK(BM_LogTextAccepted);
BENCHMARK(BM_LogDataAccepted);

// Lines the worker writes to the text log per second: the queue is filled
// while the worker stands still, then timed from release until written.
void BM_WorkerTextFileThroughput(benchmark::State& state) {
  BenchLogDir dir;
  C_Debug_Log log;
  log.SetMaxLevel(5);
  log.EnableOutputs(true, false, false, false);
  const int lines = static_cast<int>(state.range(0));
  double totalSeconds = 0;
  for (auto _ : state) {
    DebugLogProbe::PauseWorker(log);
    for (int i = 0; i < lines; ++i) log.LogText(4, "COM_UpdateAVR() - frame 123 of 456 sent", 30);
    const auto start = std::chrono::steady_clock::now();
    DebugLogProbe::ResumeWorker(log);
    DebugLogProbe::WaitUntilWritten(log, std::chrono::seconds(60));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    totalSeconds += took.count();
  }
  state.counters["lines_per_s"] = static_cast<double>(lines) * static_cast<double>(state.iterations()) / totalSeconds;
}
BENCHMARK(BM_WorkerTextFileThroughput)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
