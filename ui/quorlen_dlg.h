#pragma once

#include <QDialog>
#include <QIcon>

#include "ui/event_loop_pump.h"
#include "ui/tab_ctrl_new.h"

class C_Debug_Log;

// The main window: a fixed-size dialog "Veltrona" holding the tab host.
// While it lives, the link's waits run the Qt event loop.
class CQuorlenDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 102;
  static constexpr int kIdTabCtrl = 1000;

  explicit CQuorlenDlg(C_Debug_Log& log, QWidget* parent = nullptr);
  ~CQuorlenDlg() override;

  CTabCtrl_new& TabCtrl() { return m_tabCtrl; }
  const QIcon& Icon() const { return m_hIcon; }

  // Ends the run only while the window takes input: a close box pressed
  // during an update does not pull the window from under it.
  void done(int result) override;

 protected:
  bool OnInitDialog();
  void showEvent(QShowEvent* event) override;

 private:
  QIcon m_hIcon;
  CTabCtrl_new m_tabCtrl;
  ui::EventLoopPump m_pump;
};
