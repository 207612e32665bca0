#pragma once

#include "link/progress_sink.h"
#include "ui/face.h"

namespace ui {

// Lets the link move a page's progress bar; the face repaints it whenever
// the link's waits pump.
class ProgressControlSink : public ProgressSink {
 public:
  ProgressControlSink(DialogWindow& window, int controlId) : m_window(window), m_id(controlId) {}
  void SetRange(int lower, int upper) override { m_window.SetProgressRange(m_id, lower, upper); }
  void SetPos(int position) override { m_window.SetProgressPos(m_id, position); }

 private:
  DialogWindow& m_window;
  int m_id;
};

}  // namespace ui
