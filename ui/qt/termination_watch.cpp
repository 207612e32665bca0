#include "ui/qt/termination_watch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/termination.h"

namespace ui {

TerminationWatch::TerminationWatch() {
  const int descriptor = platform::TerminationNoticeDescriptor();
  if (descriptor < 0) return;
  m_notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
  QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
    // The notice stays readable; one request is all it takes.
    m_notifier->setEnabled(false);
    // Ends all loops of this thread, nested ones too, and keeps new ones
    // from running.
    QCoreApplication::exit(1);
  });
}

TerminationWatch::~TerminationWatch() = default;

}  // namespace ui
