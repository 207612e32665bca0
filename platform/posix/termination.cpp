#include "platform/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<int> requested{0};
// Read end and write end of the notice pipe; -1 until requests are caught.
int noticeRead = -1;
int noticeWrite = -1;
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

void OnTerminationSignal(int signal) {
  int none = 0;
  if (!requested.compare_exchange_strong(none, signal)) return;
  if (noticeWrite >= 0) {
    const char byte = 1;
    (void)!write(noticeWrite, &byte, 1);
  }
}

}  // namespace

void CatchTerminationRequests() {
  if (noticeRead < 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      noticeRead = ends[0];
      noticeWrite = ends[1];
    }
  }
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a sleep or poll in progress returns with EINTR, so the
  // stop is seen at once.
  action.sa_flags = 0;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) (void)sigaction(signal, &action, nullptr);
}

int TerminationRequested() { return requested.load(std::memory_order_relaxed); }

int TerminationNoticeDescriptor() { return noticeRead; }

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
