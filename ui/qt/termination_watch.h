#pragma once

#include <memory>

class QSocketNotifier;

namespace ui {

// Once Ctrl+C, a kill or a closed terminal asks the program to stop, every
// running event loop of the window ends, and any started later returns at
// once: the main window's, a message box's, the file dialog's and the one
// that runs while the link waits. The code behind each loop then sees
// platform::TerminationRequested() and winds down, closing the port.
// Without a notice descriptor (requests not caught) it watches nothing.
class TerminationWatch {
 public:
  TerminationWatch();
  ~TerminationWatch();
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace ui
