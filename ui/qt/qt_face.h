#pragma once

#include "ui/face.h"

namespace ui {

// The window system on Linux: Qt widgets built from the dialog templates.
// Needs a QApplication.
class QtFace : public Face {
 public:
  QtFace() = default;
  ~QtFace() override;
  QtFace(const QtFace&) = delete;
  QtFace& operator=(const QtFace&) = delete;

  std::unique_ptr<DialogWindow> CreateDialogWindow(int templateNumber, WindowKind kind, DialogWindow* parent,
                                                   DialogHandler& handler) override;
  void RunModal(DialogWindow& window) override;
  void ShowMessageBox(DialogWindow* owner, const std::string& text, MessageIcon icon) override;
  std::optional<std::string> ChooseUpdateFile(DialogWindow* owner) override;
  void OpenAddress(const std::string& address) override;
  void SetBusyCursor(bool busy) override;

 private:
  bool m_busy = false;
};

}  // namespace ui
