#pragma once

#include "platform/clock.h"

namespace ui {

// Runs the Qt event loop until `deadline`; blocks on a timer in between.
void RunEventLoopUntil(platform::Clock::time_point deadline);

// While it lives, the link's waits run the Qt event loop, so repaints and
// the Cancel button are delivered during the handshake and the transfer.
class EventLoopPump {
 public:
  EventLoopPump();
  ~EventLoopPump();
  EventLoopPump(const EventLoopPump&) = delete;
  EventLoopPump& operator=(const EventLoopPump&) = delete;

  void Install();
  void Remove();

 private:
  bool m_installed = false;
};

}  // namespace ui
