#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "debuglog/worker_thread_setup.h"

void PrepareWorkerThread() {
  // On Linux a thread id names just this thread; nice 5 sits well below the
  // main thread without starving the log.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
}

std::string ProgramDirectory() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string directory(path, static_cast<std::size_t>(length));
  directory.erase(directory.rfind('/') + 1);
  return directory;
}
