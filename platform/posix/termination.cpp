#include "platform/termination.h"

#include <signal.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

void OnTerminationSignal(int signal) {
  int none = 0;
  requested.compare_exchange_strong(none, signal);
}

}  // namespace

void CatchTerminationRequests() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a sleep or poll in progress returns with EINTR, so the
  // stop is seen at once.
  action.sa_flags = 0;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) (void)sigaction(signal, &action, nullptr);
}

int TerminationRequested() { return requested.load(std::memory_order_relaxed); }

std::string TerminationSignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal);
  }
}

void IgnoreBrokenPipes() { (void)signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
