#include "ui/tab_ctrl_new.h"

#include <algorithm>

CTabCtrl_new::CTabCtrl_new(ui::Face& face, C_Debug_Log& log)
    : m_face(face), m_pageCom(face, log), m_pageVersion(face), m_pPages{&m_pageCom, &m_pageVersion} {}

void CTabCtrl_new::ShowFailure(const char* text) { m_face.ShowMessageBox(m_pParent, text, ui::MessageIcon::None); }

void CTabCtrl_new::PreSubclassWindow(ui::DialogWindow& parent, int controlId) {
  m_pParent = &parent;
  m_nControlId = controlId;

  if (!parent.InsertTab(m_nControlId, 0, "COM Port")) ShowFailure("InsertItem COM Port failed");
  if (!parent.InsertTab(m_nControlId, 1, "Version")) ShowFailure("InsertItem Version failed");
  if (!CreatePage(*m_pPages[0], CProperty_COM_port::kTemplate)) ShowFailure("The 1. Dialog was not created!");
  if (!CreatePage(*m_pPages[1], C_Version::kTemplate)) ShowFailure("The 2. Dialog was not created!");
  // Selecting by code reports nothing; the set-up runs the handler itself.
  parent.SelectTab(m_nControlId, 0);
  OnSelchange_Tab(nullptr);
  FitPages();
}

void CTabCtrl_new::FitPages() {
  if (!m_pParent) return;
  // Measured anew each time: after a change of resolution the pages have
  // the size their own font gives them, not the one they were created with.
  m_nMaxPageWidth = 0;
  m_nMaxPageHeight = 0;
  for (CTemplatePage* page : m_pPages) {
    if (!page->IsCreated()) continue;
    const ui::Rect rect = page->Window()->WindowRect();
    m_nMaxPageWidth = std::max(m_nMaxPageWidth, rect.width);
    m_nMaxPageHeight = std::max(m_nMaxPageHeight, rect.height);
  }
  // Only the size changes; the template keeps the corner.
  ui::Rect display = m_pParent->AdjustTabRect(m_nControlId, false, m_pParent->ControlRect(m_nControlId));
  display.width = m_nMaxPageWidth;
  display.height = m_nMaxPageHeight;
  m_pParent->MoveControl(m_nControlId, m_pParent->AdjustTabRect(m_nControlId, true, display));
  display = m_pParent->AdjustTabRect(m_nControlId, false, m_pParent->ControlRect(m_nControlId));
  for (CTemplatePage* page : m_pPages) {
    if (page->IsCreated()) page->Window()->MoveWindow(display);
  }
  FitParent();
}

void CTabCtrl_new::FitParent() {
  if (!m_pParent) return;
  const ui::Rect tab = m_pParent->ControlRect(m_nControlId);
  const ui::Rect client = m_pParent->ClientRect();
  const int width = std::max(client.width, tab.x + tab.width + tab.x);
  const int height = std::max(client.height, tab.y + tab.height + tab.y);
  if (width != client.width || height != client.height) m_pParent->SetClientSize(width, height);
}

bool CTabCtrl_new::CreatePage(CTemplatePage& page, int templateNumber) {
  // FitPages measures the page.
  return m_pParent && page.TemplateNumber() == templateNumber && page.Create(*m_pParent);
}

void CTabCtrl_new::OnSelchange_Tab(int* result) {
  if (result) *result = 0;
  int selected = m_pParent ? m_pParent->SelectedTab(m_nControlId) : -1;
  // Without a selection the pages stay as they are.
  if (selected < 0 || selected >= kPageCount || selected == m_nCurrentPage) return;
  // A page without a window has nothing to hide or show.
  if (ui::DialogWindow* leaving = m_pPages[m_nCurrentPage]->Window()) {
    leaving->EnableWindow(false);
    leaving->ShowWindow(false);
  }
  m_nCurrentPage = selected;
  CTemplatePage* entering = m_pPages[m_nCurrentPage];
  if (ui::DialogWindow* window = entering->Window()) {
    window->EnableWindow(true);
    window->ShowWindow(true);
    entering->OnShowPage();
  }
}
