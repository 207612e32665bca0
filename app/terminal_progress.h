#pragma once

#include <cstdio>
#include <string>

#include "app/batch_update.h"

// What a person sees of an unattended update on standard error. With
// `showProgress` (standard error is a terminal) one line, rewritten in
// place: seconds left while waiting for the bootloader, percent while
// transferring. A port that vanishes while waiting gets a line of its own
// in any case, as a script's log should show it too.
class TerminalProgress : public BatchObserver {
 public:
  TerminalProgress(std::FILE* out, bool showProgress) : out_(out), showProgress_(showProgress) {}
  void WaitingForBootloader(int secondsLeft) override;
  void PortVanished(const std::string& port, int secondsLeft) override;
  void PortBack() override;
  void Transferring(int percent) override;
  void Finished() override;

 private:
  void Show(const std::string& text);
  std::FILE* out_;
  bool showProgress_;
  int lastSeconds_ = -1;
  bool shown_ = false;
  std::string vanishedPort_;  // while the port is away
};
