#include "app/terminal_progress.h"

#include <string>

#include "platform/console_text.h"

void TerminalProgress::Show(const char* text) {
  // \r and erase-to-end keep it on one line.
  platform::WriteText(out_, std::string("\r") + text + "\033[K");
  shown_ = true;
}

void TerminalProgress::WaitingForBootloader(int secondsLeft) {
  if (secondsLeft == lastSeconds_) return;
  lastSeconds_ = secondsLeft;
  char text[128];
  std::snprintf(text, sizeof text, "Switch the device off and on: waiting for the bootloader, %d s left", secondsLeft);
  Show(text);
}

void TerminalProgress::Transferring(int percent) {
  char text[64];
  std::snprintf(text, sizeof text, "Programming: %d %%", percent);
  Show(text);
}

void TerminalProgress::Finished() {
  if (shown_) platform::WriteText(out_, "\n");
  shown_ = false;
}
