#include "ui/template_page.h"

CTemplatePage::CTemplatePage(int templateNumber, QWidget* parent) : QWidget(parent), m_nTemplate(templateNumber) {
  setVisible(false);
}

bool CTemplatePage::Create(QWidget* parent) {
  if (m_bCreated) return true;
  setParent(parent);
  setVisible(false);
  if (!ui::BuildDialog(m_nTemplate, *this, m_controls)) return false;
  DoDataExchange();
  m_bCreated = true;
  OnInitDialog();
  return true;
}
