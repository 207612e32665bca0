#include "debuglog/debug_environment.h"

#include <cstdlib>
#include <cstring>

#include "debuglog/debug_log.h"

bool ApplyDebugEnvironment(C_Debug_Log& log) {
  const char* value = std::getenv("VELTRONA_DEBUG");
  if (value == nullptr || std::strcmp(value, "1") != 0) return false;
  log.EnableOutputs(true, true, true, true);
  return true;
}
