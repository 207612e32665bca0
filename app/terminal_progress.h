#pragma once

#include <cstdio>

#include "app/batch_update.h"

// A one-line progress indicator on a terminal: seconds left while waiting
// for the bootloader, percent while transferring.
class TerminalProgress : public BatchObserver {
 public:
  explicit TerminalProgress(std::FILE* out) : out_(out) {}
  void WaitingForBootloader(int secondsLeft) override;
  void Transferring(int percent) override;
  void Finished() override;

 private:
  void Show(const char* text);
  std::FILE* out_;
  int lastSeconds_ = -1;
  bool shown_ = false;
};
