#pragma once

#include <QProgressBar>

#include "link/progress_sink.h"

namespace ui {

// Lets the link move the page's progress bar; it repaints whenever the
// link's waits run the event loop.
class ProgressBarSink : public ProgressSink {
 public:
  explicit ProgressBarSink(QProgressBar& bar) : m_bar(bar) {}
  void SetRange(int lower, int upper) override { m_bar.setRange(lower, upper); }
  void SetPos(int position) override { m_bar.setValue(position); }

 private:
  QProgressBar& m_bar;
};

}  // namespace ui
