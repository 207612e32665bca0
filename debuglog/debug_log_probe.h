#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

#include "debuglog/debug_entry.h"
#include "debuglog/debug_log.h"

// Test seam into a running log: lets tests wait for the worker instead of
// sleeping, and queue entries the front end would never build.
class DebugLogProbe {
 public:
  // Returns once everything logged before the call has been written and the
  // mirrors looked at once more. False without a worker or after `timeout`.
  static bool WaitUntilWritten(C_Debug_Log& log, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Queues an entry stamped with an impossible time (hour 24).
  static void QueueDamagedEntry(C_Debug_Log& log);
  static int QueueCount(C_Debug_Log& log);
  // While paused the worker leaves the queue alone; resume before the log
  // is destroyed.
  static void PauseWorker(C_Debug_Log& log);
  static void ResumeWorker(C_Debug_Log& log);
  // Waits until the text (or data) mirror is idle (0), listening (1) or
  // connected (2).
  static bool WaitForMirrorState(C_Debug_Log& log, bool textMirror, int state,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  static std::uint16_t MirrorPort(C_Debug_Log& log, bool textMirror);
  // Holds the lock the worker takes to write an entry: the worker stalls as
  // in a write that never returns, until the lock is released. The worker
  // stays alive while it waits for the lock, so releasing it after the log
  // was destroyed is safe.
  static std::unique_lock<std::mutex> StallWorker(C_Debug_Log& log);
};
