#pragma once

#include <memory>
#include <string>

#include "ui/face.h"

// A small modeless message shown while a long operation keeps running on the
// user-interface thread. While it is up it disables one other window, which
// owns it: it stays above that window and takes the keyboard, Cancel focused.
// Its Cancel button stops nothing by itself: it raises a flag the running
// operation polls between its steps.
class CStateMsg : private ui::DialogHandler {
 public:
  static constexpr int kTemplate = 130;
  static constexpr int kIdCancel = 2;
  static constexpr int kIdText = 1008;

  // Blocks `blocked` while the message is up; null blocks nothing.
  explicit CStateMsg(ui::Face& face, ui::DialogWindow* blocked = nullptr);
  ~CStateMsg() override;
  CStateMsg(const CStateMsg&) = delete;
  CStateMsg& operator=(const CStateMsg&) = delete;

  int ShowMessage(const std::string& caption, const std::string& text);
  void CloseMessage();

  // The message's window while it is up, else null.
  ui::DialogWindow* Window() const { return m_wnd.get(); }

  bool m_bShowCancel = false;
  bool m_bCancelled = false;
  bool m_bCreated = false;
  ui::DialogWindow* m_pBlockedWnd = nullptr;

 private:
  void OnButton_Cancel() { m_bCancelled = true; }
  void OnNotice(int controlId, ui::Notice notice) override;
  // The close box leaves the message up; only the code that showed it takes
  // it down.
  bool OnCloseRequest() override { return false; }

  ui::Face& m_face;
  std::unique_ptr<ui::DialogWindow> m_wnd;
};
