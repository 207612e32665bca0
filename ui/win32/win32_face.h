#pragma once

#include "ui/face.h"

namespace ui::win32 {

// The window on Windows: native dialogs from the program's dialog resources
// (the same templates as everywhere), the system's message box and file
// dialog, and the link's waits pumping the thread's message queue.
class Win32Face : public Face {
 public:
  // Registers the common controls the templates use (tab, progress).
  Win32Face();

  std::unique_ptr<DialogWindow> CreateDialogWindow(int templateNumber, WindowKind kind, DialogWindow* parent,
                                                   DialogHandler& handler) override;
  void RunModal(DialogWindow& window) override;
  void ShowMessageBox(DialogWindow* owner, const std::string& text, MessageIcon icon) override;
  std::optional<std::string> ChooseUpdateFile(DialogWindow* owner) override;
  void OpenAddress(const std::string& address) override;
  void SetBusyCursor(bool busy) override;
};

// False where no window can be made or seen: no desktop to show it on (Wine
// without an X display) or a window station without a visible display (a
// service, a task run while nobody is logged on, an SSH session).
bool CanOpenWindows();

// The caption of every message box: the program file's name without its
// extension.
std::string ApplicationName();

}  // namespace ui::win32
