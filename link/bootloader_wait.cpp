// The wait for the bootloader: handshake attempts until it answers, through
// a port that may vanish and come back while the device is switched off and
// on (a device powered over its USB cable takes its serial port with it).
#include <algorithm>
#include <chrono>

#include "link/communication_com.h"
#include "link/log_sources.h"
#include "platform/message_pump.h"
#include "platform/termination.h"

namespace {

using platform::Clock;
using std::chrono::milliseconds;

constexpr auto kPauseBetweenAttempts = milliseconds(10);
// How often a vanished port is looked for under its name.
constexpr auto kLookInterval = milliseconds(150);
// While the port is away, Cancel and the deadline are looked at this often,
// as often as an attempt would.
constexpr auto kLongestPauseWhileAway = milliseconds(50);

}  // namespace

BootloaderWaitEnd CCommunication_COM::COM_WaitForBootloader(const BootloaderWait& wait) {
  BootloaderWaitObserver silent;
  BootloaderWaitObserver& observer = wait.observer ? *wait.observer : silent;
  auto secondsLeft = [&] {
    if (!wait.deadline) return -1;
    const auto left = std::chrono::ceil<std::chrono::seconds>(*wait.deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  };

  bool away = false;
  Clock::time_point nextLook{};
  for (;;) {
    observer.Waiting(secondsLeft());
    Clock::time_point pauseEnd;
    if (!away) {
      if (COM_SynchroniseBootloader() == 0) return BootloaderWaitEnd::kAnswered;
      // The pause follows the attempt, whose own wait for the answer is not
      // part of it.
      pauseEnd = Clock::now() + kPauseBetweenAttempts;
      const int error = m_nLastSystemError;
      if (platform::IsDeviceGone(error)) {
        // The handle never comes back to life: give it up at once, so the
        // system can hand the name to the device when it returns.
        COM_Close();
        away = true;
        nextLook = Clock::now() + kLookInterval;
        LogLine(2, log_source::kLinkText,
                "COM_WaitForBootloader() - COM%i (%s) vanished (error %i); looking for it every %lld ms", m_nPort,
                m_strDevicePath.c_str(), error, static_cast<long long>(kLookInterval.count()));
        observer.PortVanished(error, secondsLeft());
      }
    } else {
      if (Clock::now() >= nextLook) {
        // The same name, opened anew: a port map's link is followed again,
        // wherever it points now. A failed look is no news: not logged.
        m_bQuiet = true;
        const int opened = OpenDevice();
        m_bQuiet = false;
        if (opened == 0) {
          away = false;
          LogLine(4, log_source::kLinkText, "COM_WaitForBootloader() - COM%i (%s) is back and open again", m_nPort,
                  m_strDevicePath.c_str());
          observer.PortBack();
          continue;
        }
        nextLook = Clock::now() + kLookInterval;
      }
      pauseEnd = std::min(nextLook, Clock::now() + kLongestPauseWhileAway);
    }
    if (platform::TerminationRequested()) return BootloaderWaitEnd::kStopped;
    // Pumped whatever the attempt's result: a port that fails at once must
    // not keep the window from seeing its Cancel.
    platform::WaitPumping(pauseEnd);
    if (platform::TerminationRequested()) return BootloaderWaitEnd::kStopped;
    if (wait.cancelled && wait.cancelled()) return BootloaderWaitEnd::kCancelled;
    if (wait.deadline && Clock::now() > *wait.deadline) {
      return away ? BootloaderWaitEnd::kPortGone : BootloaderWaitEnd::kTimedOut;
    }
  }
}
