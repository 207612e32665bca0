#pragma once

// Where a transfer reports its progress: a progress bar in the window, a
// terminal line in batch mode. Range and position as a progress bar takes them.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void SetRange(int lower, int upper) = 0;
  virtual void SetPos(int position) = 0;
};
