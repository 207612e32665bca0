#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;

// A small modeless message shown while a long operation keeps running on the
// user-interface thread. While it is up it disables one other window, which
// owns it: it stays above that window and takes the keyboard, Cancel focused.
// Its Cancel button stops nothing by itself: it raises a flag the running
// operation polls between its steps.
class CStateMsg {
 public:
  // Blocks `blocked`, or when null the window active now (if any).
  explicit CStateMsg(QWidget* blocked = nullptr);
  ~CStateMsg();
  CStateMsg(const CStateMsg&) = delete;
  CStateMsg& operator=(const CStateMsg&) = delete;

  int ShowMessage(const QString& caption, const QString& text);
  void CloseMessage();

  // The window while the message is up, else null.
  QDialog* Dialog() const { return m_window; }

  bool m_bShowCancel = false;
  bool m_bCancelled = false;
  bool m_bCreated = false;
  QPointer<QWidget> m_pBlockedWnd;

 private:
  class MessageWindow;
  void OnButton_Cancel() { m_bCancelled = true; }

  // Owned here, but also a child of the blocked window, which takes it along
  // if it goes first.
  QPointer<QDialog> m_window;
  QPushButton* m_btnCancel = nullptr;
  QLabel* m_stText = nullptr;
};
