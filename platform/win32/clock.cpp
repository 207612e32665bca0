// Pauses on Windows. The default timer tick is 15.6 ms, far too coarse for
// the link's pauses of 1, 10, 25 and 50 ms: sleeps go through a waitable
// timer of high resolution, or, where the system has none, through a plain
// waitable timer with the tick raised to 1 ms for the life of the process.
// Under Wine it is the other way round: its waitable timers run on the Wine
// server's millisecond clock and wake up as much as 1.4 ms late (measured),
// while its NtDelayExecution sleeps locally to the microsecond.
// A termination request ends a sleep early, as a signal does on POSIX.
#include "platform/clock.h"

#include <windows.h>
#include <timeapi.h>

#include <algorithm>

#include "platform/termination.h"
#include "platform/win32/precise_timer.h"
#include "platform/win32/termination_event.h"

namespace platform {
namespace {

// Not named in every header set; the value is fixed by the system.
constexpr DWORD kHighResolutionTimer = 0x00000002;

using DelayFunction = LONG(WINAPI*)(BOOLEAN alertable, PLARGE_INTEGER interval);

DelayFunction PreciseDelayOfWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return nullptr;
  return reinterpret_cast<DelayFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDelayExecution")));
}

const DelayFunction wineDelay = PreciseDelayOfWine();

// Wine's precise sleep cannot wait on the termination event: it sleeps in
// slices this long and looks in between.
constexpr std::int64_t kWineSliceNs = 20'000'000;

// Taken during static initialisation, as close to process start as we get.
const Clock::time_point processStart = Clock::now();

HANDLE CreatePreciseTimer() {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  if (timer != nullptr) return timer;
  // Older systems refuse the flag: a 1 ms tick makes a plain timer precise
  // enough. Raised once and left raised until the process ends.
  static const bool tickRaised = timeBeginPeriod(1) == TIMERR_NOERROR;
  (void)tickRaised;
  return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

// One timer per thread, made on its first pause and closed when it ends.
class ThreadTimer {
 public:
  ThreadTimer() : handle_(CreatePreciseTimer()) {}
  ~ThreadTimer() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  ThreadTimer(const ThreadTimer&) = delete;
  ThreadTimer& operator=(const ThreadTimer&) = delete;
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

HANDLE win32::ThreadPreciseTimer() {
  thread_local ThreadTimer timer;
  return timer.Handle();
}

bool win32::ArmTimer(HANDLE timer, long long nanoseconds) {
  // Due times count in 100 ns steps; a negative one is relative to now.
  LARGE_INTEGER due;
  due.QuadPart = -static_cast<LONGLONG>((nanoseconds + 99) / 100);
  return timer != nullptr && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
}

std::int64_t MillisecondsSinceStart() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - processStart).count();
}

void SleepUntil(Clock::time_point deadline) {
  for (;;) {
    if (TerminationRequested()) return;
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    // Due times count in 100 ns steps; a negative one is relative to now.
    LARGE_INTEGER due;
    if (wineDelay != nullptr) {
      due.QuadPart = -static_cast<LONGLONG>((std::min<std::int64_t>(left.count(), kWineSliceNs) + 99) / 100);
      wineDelay(FALSE, &due);
      continue;
    }
    HANDLE timer = win32::ThreadPreciseTimer();
    HANDLE stop = TerminationEvent();
    if (!win32::ArmTimer(timer, left.count())) {
      // No timer at all: the event's wait still blocks, only with the
      // coarser tick.
      const DWORD milliseconds = static_cast<DWORD>((left.count() + 999999) / 1000000);
      if (stop != nullptr) {
        WaitForSingleObject(stop, milliseconds);
      } else {
        Sleep(milliseconds);
      }
      continue;
    }
    const HANDLE objects[2] = {timer, stop};
    WaitForMultipleObjects(stop != nullptr ? 2 : 1, objects, FALSE, INFINITE);
  }
}

}  // namespace platform
