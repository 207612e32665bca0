#pragma once

#include <QPointer>
#include <QWidget>

namespace ui {

// Keeps a window disabled while the object lives or until Release().
class WindowInputBlock {
 public:
  explicit WindowInputBlock(QWidget* window) : m_window(window) {
    if (m_window) m_window->setEnabled(false);
  }
  ~WindowInputBlock() { Release(); }
  WindowInputBlock(const WindowInputBlock&) = delete;
  WindowInputBlock& operator=(const WindowInputBlock&) = delete;

  void Release() {
    if (m_window) m_window->setEnabled(true);
    m_window = nullptr;
  }

 private:
  QPointer<QWidget> m_window;
};

}  // namespace ui
