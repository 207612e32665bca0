#include "app/terminal_progress.h"

#include "platform/console_text.h"

void TerminalProgress::Show(const std::string& text) {
  if (!showProgress_) return;
  // \r and erase-to-end keep it on one line.
  platform::WriteText(out_, "\r" + text + "\033[K");
  shown_ = true;
}

void TerminalProgress::WaitingForBootloader(int secondsLeft) {
  if (secondsLeft == lastSeconds_) return;
  lastSeconds_ = secondsLeft;
  if (vanishedPort_.empty()) {
    Show(platform::FormatText("Switch the device off and on: waiting for the bootloader, %d s left", secondsLeft));
  } else {
    Show(vanishedPort_ + platform::FormatText(" vanished: waiting for it to come back, %d s left", secondsLeft));
  }
}

void TerminalProgress::PortVanished(const std::string& port, int secondsLeft) {
  // The progress line makes room for the line that stays.
  if (shown_) platform::WriteText(out_, "\r\033[K");
  shown_ = false;
  platform::WriteText(out_, "veltrona: " + port +
                                platform::FormatText(" vanished; waiting up to %d s for it to come back\n", secondsLeft));
  vanishedPort_ = port;
  lastSeconds_ = -1;
}

void TerminalProgress::PortBack() {
  vanishedPort_.clear();
  lastSeconds_ = -1;
}

void TerminalProgress::Transferring(int percent) { Show(platform::FormatText("Programming: %d %%", percent)); }

void TerminalProgress::Finished() {
  if (shown_) platform::WriteText(out_, "\n");
  shown_ = false;
}
