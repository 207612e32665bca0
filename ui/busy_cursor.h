#pragma once

#include "ui/face.h"

namespace ui {

// The application's busy cursor while the object lives or until End().
class BusyCursor {
 public:
  explicit BusyCursor(Face& face) : m_face(&face) { m_face->SetBusyCursor(true); }
  ~BusyCursor() { End(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  void End() {
    if (m_face) m_face->SetBusyCursor(false);
    m_face = nullptr;
  }

 private:
  Face* m_face;
};

}  // namespace ui
