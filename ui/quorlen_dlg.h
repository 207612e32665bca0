#pragma once

#include <memory>

#include "ui/face.h"
#include "ui/tab_ctrl_new.h"

class C_Debug_Log;

// The main window: a fixed-size dialog "Veltrona" holding the tab host.
// While it runs, the link's waits pump the face.
class CQuorlenDlg {
 public:
  static constexpr int kTemplate = 102;
  static constexpr int kIdTabCtrl = 1000;

  CQuorlenDlg(ui::Face& face, C_Debug_Log& log);
  ~CQuorlenDlg();
  CQuorlenDlg(const CQuorlenDlg&) = delete;
  CQuorlenDlg& operator=(const CQuorlenDlg&) = delete;

  // Builds the window, shows it and handles input until it closes (or the
  // program is asked to stop).
  void DoModal();

  // The window while it exists (from the start of DoModal to its end), for
  // tests and renderings that look at it.
  ui::DialogWindow* Window() const { return m_wnd.get(); }
  CTabCtrl_new& TabCtrl() { return m_tabCtrl; }

  // Builds the window without running it (DoModal does this first); false
  // when the template cannot be built.
  bool Create();

 private:
  bool OnInitDialog();
  void OnNotice(int controlId, ui::Notice notice);
  // The close box ends the run only while the window takes input: a close
  // pressed during an update does not pull the window from under it.
  bool OnCloseRequest();

  // What the face reports of the window, handed on. The set-up runs once
  // the window is in hand, not from the face's call.
  class Events : public ui::DialogHandler {
   public:
    explicit Events(CQuorlenDlg& dialog) : m_dialog(dialog) {}
    void OnNotice(int controlId, ui::Notice notice) override { m_dialog.OnNotice(controlId, notice); }
    bool OnCloseRequest() override { return m_dialog.OnCloseRequest(); }
    // The system scaled the controls; the pages' fonts need not scale as
    // the window's frame did.
    void OnScaleChanged() override { m_dialog.m_tabCtrl.FitPages(); }

   private:
    CQuorlenDlg& m_dialog;
  };

  ui::Face& m_face;
  CTabCtrl_new m_tabCtrl;
  Events m_events{*this};
  std::unique_ptr<ui::DialogWindow> m_wnd;
};
