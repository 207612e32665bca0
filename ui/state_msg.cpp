#include "ui/state_msg.h"

CStateMsg::CStateMsg(ui::Face& face, ui::DialogWindow* blocked) : m_pBlockedWnd(blocked), m_face(face) {}

CStateMsg::~CStateMsg() { CloseMessage(); }

int CStateMsg::ShowMessage(const std::string& caption, const std::string& text) {
  if (!m_bCreated) {
    // Owned by the window it blocks, so it stays above it and takes input
    // while that window is disabled. A failed build leaves the caller's wait
    // going on as usual, without a message.
    m_wnd = m_face.CreateDialogWindow(kTemplate, ui::WindowKind::Message, m_pBlockedWnd, *this);
    if (m_pBlockedWnd) m_pBlockedWnd->EnableWindow(false);
  }
  m_bCancelled = false;
  if (m_wnd) {
    m_wnd->SetCaption(caption);
    m_wnd->SetText(kIdText, text);
    m_wnd->Show(kIdCancel, m_bShowCancel);
    m_wnd->ShowWindow(true);
    if (m_bShowCancel) m_wnd->Focus(kIdCancel);
    // In front and painted now: the caller keeps the thread busy.
    m_wnd->BringToFront();
  }
  m_bCreated = true;
  return 0;
}

void CStateMsg::CloseMessage() {
  if (m_pBlockedWnd) m_pBlockedWnd->EnableWindow(true);
  m_wnd.reset();
  m_bCreated = false;
}

void CStateMsg::OnNotice(int controlId, ui::Notice notice) {
  if (controlId == kIdCancel && notice == ui::Notice::Clicked) OnButton_Cancel();
}
