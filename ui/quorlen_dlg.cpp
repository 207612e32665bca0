#include "ui/quorlen_dlg.h"

CQuorlenDlg::CQuorlenDlg(ui::Face& face, C_Debug_Log& log) : m_face(face), m_tabCtrl(face, log) {}

CQuorlenDlg::~CQuorlenDlg() = default;

bool CQuorlenDlg::Create() {
  if (m_wnd) return true;
  m_wnd = m_face.CreateDialogWindow(kTemplate, ui::WindowKind::Main, nullptr, m_events);
  if (!m_wnd) return false;
  OnInitDialog();
  return true;
}

void CQuorlenDlg::DoModal() {
  if (!Create()) return;
  m_face.RunModal(*m_wnd);
}

bool CQuorlenDlg::OnInitDialog() {
  // The icon, the caption and the place at the screen's corner come with
  // the template.
  m_tabCtrl.PreSubclassWindow(*m_wnd, kIdTabCtrl);
  return true;
}

void CQuorlenDlg::OnNotice(int controlId, ui::Notice notice) {
  if (controlId == kIdTabCtrl && notice == ui::Notice::SelectionChanged) m_tabCtrl.OnSelchange_Tab(nullptr);
}

bool CQuorlenDlg::OnCloseRequest() { return !m_wnd || m_wnd->IsWindowEnabled(); }
