#pragma once

#include "ui/face.h"

namespace ui {

// Keeps a window disabled while the object lives or until Release().
class WindowInputBlock {
 public:
  explicit WindowInputBlock(DialogWindow* window) : m_window(window) {
    if (m_window) m_window->EnableWindow(false);
  }
  ~WindowInputBlock() { Release(); }
  WindowInputBlock(const WindowInputBlock&) = delete;
  WindowInputBlock& operator=(const WindowInputBlock&) = delete;

  void Release() {
    if (m_window) m_window->EnableWindow(true);
    m_window = nullptr;
  }

 private:
  DialogWindow* m_window;
};

}  // namespace ui
