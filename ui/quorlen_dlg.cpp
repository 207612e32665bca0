#include "ui/quorlen_dlg.h"

#include <QGuiApplication>
#include <QScreen>

#include "ui/dialog_template.h"

CQuorlenDlg::CQuorlenDlg(C_Debug_Log& log, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_hIcon(QStringLiteral(":/icons/142.png")),
      m_tabCtrl(log) {
  setObjectName(QStringLiteral("CQuorlenDlg"));
  OnInitDialog();
}

CQuorlenDlg::~CQuorlenDlg() { m_pump.Remove(); }

bool CQuorlenDlg::OnInitDialog() {
  ui::TemplateControls controls;
  ui::BuildDialog(kTemplate, *this, controls, {{kIdTabCtrl, &m_tabCtrl}});
  m_tabCtrl.PreSubclassWindow();
  setWindowIcon(m_hIcon);
  // The template has no centring: the window opens at the screen's corner.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().topLeft());
  return true;
}

void CQuorlenDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_pump.Install();
}

void CQuorlenDlg::done(int result) {
  if (!isEnabled()) return;
  m_pump.Remove();
  QDialog::done(result);
}
