#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/socket.h"

// What the front end and the worker thread share beyond the worker's own
// life: the stop request, the wake-up and the end event. Both hold it, so
// the front end may give up waiting for a stuck worker and go away while the
// worker still finishes later without touching freed memory.
class WorkerControl {
 public:
  // Asks the worker to end after the entry in hand.
  void RequestStop() {
    m_bStop.store(true, std::memory_order_release);
    wake.Notify();
  }
  bool StopRequested() const { return m_bStop.load(std::memory_order_acquire); }

  // The worker's last act.
  void SignalEnd() {
    std::lock_guard lock(m_endMutex);
    m_bEnded = true;
    m_endChanged.notify_all();
  }
  // True when the worker ended within `timeout`.
  bool WaitForEnd(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_endMutex);
    return m_endChanged.wait_for(lock, timeout, [this] { return m_bEnded; });
  }

  platform::WakeUpSignal wake;

 private:
  std::atomic<bool> m_bStop{false};
  std::mutex m_endMutex;
  std::condition_variable m_endChanged;
  bool m_bEnded = false;
};
