#pragma once

#include <QApplication>
#include <QCursor>

namespace ui {

// The application's busy cursor for as long as the object lives or until
// End() is called, whichever comes first.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~BusyCursor() { End(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  void End() {
    if (!m_active) return;
    m_active = false;
    QApplication::restoreOverrideCursor();
  }

 private:
  bool m_active = true;
};

}  // namespace ui
