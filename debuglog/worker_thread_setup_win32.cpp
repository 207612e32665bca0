#include <windows.h>

#include "debuglog/worker_thread_setup.h"

void PrepareWorkerThread() {
  // Windows raises no signal for a write to a reader that has gone; only
  // the priority needs setting.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

std::string ProgramDirectory() {
  char path[2048];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // A path cut at the buffer's end is no path at all.
  if (length == 0 || length >= sizeof path) return {};
  std::string directory(path, length);
  std::size_t separator = directory.find_last_of("\\/");
  if (separator == std::string::npos) return {};
  directory.erase(separator + 1);
  return directory;
}
