// Console control events stand in for POSIX signals on Windows. They keep
// the signal numbers the portable code reports (an exit code of 128 plus the
// number): Ctrl+C and Ctrl+Break both count as SIGINT, since both are an
// operator's interrupt; a closed console, a logoff and a shutdown count as
// SIGHUP, since all three take the terminal away. The end of the session
// also comes as window messages (platform/win32/session_end_watch.cpp).
#include "platform/termination.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "platform/win32/termination_event.h"

namespace platform {
namespace {

constexpr int kSigHup = 1;  // as platform/win32/termination_event.h says
constexpr int kSigInt = 2;
constexpr int kSigTerm = 15;

// The system ends the process about 5 s after a close, logoff or shutdown
// event whatever its handler does; the handler gives the main thread a
// little less than that to close the port and drain the log.
constexpr DWORD kCleanUpLimitMs = 4500;

std::atomic<int> requested{0};

// Set when the process is on its way out after cleaning up.
HANDLE CleanedUpEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

void SignalCleanedUp() {
  if (HANDLE event = CleanedUpEvent()) SetEvent(event);
}

}  // namespace

void RequestTermination(int signal) {
  int none = 0;
  requested.compare_exchange_strong(none, signal);
  if (HANDLE stop = TerminationEvent()) SetEvent(stop);
}

void RequestSessionEndTermination() { RequestTermination(kSigHup); }

void HoldUntilCleanedUp() {
  HANDLE done = CleanedUpEvent();
  if (done == nullptr) return;
  const ULONGLONG start = GetTickCount64();
  if (WaitForSingleObject(done, kCleanUpLimitMs) != WAIT_OBJECT_0) return;
  // The main thread is now ending the process with its own exit code.
  // Returning here would let the system end it first, with another one:
  // hold on until it has (it ends this thread too), within the limit.
  const ULONGLONG spent = GetTickCount64() - start;
  if (spent < kCleanUpLimitMs) Sleep(static_cast<DWORD>(kCleanUpLimitMs - spent));
}

BOOL WINAPI HandleConsoleEvent(DWORD event) {
  int signal = 0;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: signal = kSigInt; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: signal = kSigHup; break;
    default: return FALSE;
  }
  RequestTermination(signal);
  // Returning from these three ends the process at once: hold it until the
  // main thread has cleaned up, within the system's limit.
  if (signal == kSigHup) HoldUntilCleanedUp();
  return TRUE;
}

HANDLE TerminationEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

void CatchTerminationRequests() {
  // Made before any event can come, so the handler never creates them.
  (void)TerminationEvent();
  (void)CleanedUpEvent();
  static const bool registered = std::atexit(SignalCleanedUp) == 0;
  (void)registered;
  (void)SetConsoleCtrlHandler(HandleConsoleEvent, TRUE);
  // A program that loads user32.dll gets no console event at logoff or
  // shutdown: a window of its own hears of them instead.
  WatchSessionEnd();
}

int TerminationRequested() { return requested.load(std::memory_order_relaxed); }

// Waits on Windows take the event above (TerminationEvent), not a descriptor.
int TerminationNoticeDescriptor() { return -1; }

std::string TerminationSignalName(int signal) {
  switch (signal) {
    case kSigInt: return "SIGINT";
    case kSigTerm: return "SIGTERM";
    case kSigHup: return "SIGHUP";
    default: return "signal " + std::to_string(signal);
  }
}

// Windows has no SIGPIPE: writing to a reader that has gone fails with an
// error already.
void IgnoreBrokenPipes() {}

}  // namespace platform
