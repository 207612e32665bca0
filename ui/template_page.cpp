#include "ui/template_page.h"

CTemplatePage::CTemplatePage(ui::Face& face, int templateNumber) : m_face(face), m_nTemplate(templateNumber) {}

bool CTemplatePage::Create(ui::DialogWindow& parent) {
  if (m_wnd) return true;
  m_wnd = m_face.CreateDialogWindow(m_nTemplate, ui::WindowKind::Page, &parent, m_events);
  if (!m_wnd) return false;
  m_pParentWnd = &parent;
  OnInitDialog();
  return true;
}
