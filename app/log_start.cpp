#include "app/log_start.h"

#include "debuglog/debug_environment.h"
#include "debuglog/debug_log.h"

void StartApplicationLog(C_Debug_Log& log) {
  log.SetDataFormat(2);
  log.SetMaxLevel(5);
  ApplyDebugEnvironment(log);
}
