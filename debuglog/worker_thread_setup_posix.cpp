#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "debuglog/worker_thread_setup.h"
#include "platform/program_start.h"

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
  std::string directory = platform::RunningProgramPath();
  if (directory.empty()) return {};
  directory.erase(directory.rfind('/') + 1);
  return directory;
}
