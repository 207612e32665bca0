#include "ui/qt/event_loop_pump.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>

#include "platform/message_pump.h"
#include "platform/termination.h"

namespace ui {

void RunEventLoopUntil(platform::Clock::time_point deadline) {
  using std::chrono::milliseconds;
  auto remaining = deadline - platform::Clock::now();
  // A stop was asked for: the link's caller winds down instead of waiting.
  if (remaining <= platform::Clock::duration::zero() || platform::TerminationRequested()) return;
  // Rounded up, so the loop never ends early and leaves a sliver to wait.
  auto ms = std::chrono::ceil<milliseconds>(remaining).count();
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(static_cast<int>(ms));
  loop.exec();
}

EventLoopPump::EventLoopPump() { Install(); }

void EventLoopPump::Install() {
  if (m_installed) return;
  m_installed = true;
  platform::SetPumpHook(&RunEventLoopUntil);
}

EventLoopPump::~EventLoopPump() { Remove(); }

void EventLoopPump::Remove() {
  if (!m_installed) return;
  m_installed = false;
  platform::SetPumpHook({});
}

}  // namespace ui
