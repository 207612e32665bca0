#include "ui/tab_ctrl_new.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>

#include "ui/message_box.h"

namespace {

// Space between the frame and the display area, on every side.
constexpr int kDisplayInset = 3;
// The strip starts a little right of the frame's corner.
constexpr int kStripIndent = 2;

}  // namespace

CTabCtrl_new::CTabCtrl_new(C_Debug_Log& log)
    : m_pageCom(log), m_pageVersion(), m_pPages{&m_pageCom, &m_pageVersion}, m_tabBar(this) {
  setObjectName(QStringLiteral("CTabCtrl_new"));
  m_tabBar.setObjectName(QStringLiteral("tabStrip"));
  m_tabBar.setDrawBase(false);
  m_tabBar.setExpanding(false);
  m_tabBar.setFocusPolicy(Qt::ClickFocus);
}

int CTabCtrl_new::TabStripHeight() const { return m_tabBar.sizeHint().height(); }

QRect CTabCtrl_new::AdjustRect(bool larger, const QRect& rect) const {
  QMargins margins(kDisplayInset, TabStripHeight() + kDisplayInset, kDisplayInset, kDisplayInset);
  return larger ? rect.marginsAdded(margins) : rect.marginsRemoved(margins);
}

void CTabCtrl_new::PreSubclassWindow() {
  m_pParent = parentWidget();

  // The strip reports no change while the set-up selects; the set-up runs
  // the change handler itself.
  m_tabBar.blockSignals(true);
  if (m_tabBar.insertTab(0, QStringLiteral("COM Port")) < 0) ui::ShowMessageBox(this, "InsertItem COM Port failed", ui::MessageIcon::None);
  if (m_tabBar.insertTab(1, QStringLiteral("Version")) < 0) ui::ShowMessageBox(this, "InsertItem Version failed", ui::MessageIcon::None);
  if (!CreatePage(*m_pPages[0], CProperty_COM_port::kTemplate)) ui::ShowMessageBox(this, "The 1. Dialog was not created!", ui::MessageIcon::None);
  if (!CreatePage(*m_pPages[1], C_Version::kTemplate)) ui::ShowMessageBox(this, "The 2. Dialog was not created!", ui::MessageIcon::None);
  m_tabBar.setCurrentIndex(0);
  m_tabBar.blockSignals(false);
  OnSelchange_Tab(nullptr);
  connect(&m_tabBar, &QTabBar::currentChanged, this, [this] { OnSelchange_Tab(nullptr); });

  // Only the size changes; the template keeps the corner.
  QRect display = AdjustRect(false, geometry());
  display.setSize(QSize(m_nMaxPageWidth, m_nMaxPageHeight));
  setGeometry(AdjustRect(true, display));
  update();
  display = AdjustRect(false, geometry());
  for (CTemplatePage* page : m_pPages) {
    if (!page->IsCreated()) continue;
    page->setGeometry(display);
    page->raise();
  }
}

bool CTabCtrl_new::CreatePage(CTemplatePage& page, int templateNumber) {
  if (page.TemplateNumber() != templateNumber || !page.Create(m_pParent)) return false;
  m_nMaxPageWidth = std::max(m_nMaxPageWidth, page.width());
  m_nMaxPageHeight = std::max(m_nMaxPageHeight, page.height());
  return true;
}

void CTabCtrl_new::OnSelchange_Tab(int* result) {
  if (result) *result = 0;
  int selected = m_tabBar.currentIndex();
  // Without a selection the pages stay as they are.
  if (selected < 0 || selected >= kPageCount || selected == m_nCurrentPage) return;
  CTemplatePage* leaving = m_pPages[m_nCurrentPage];
  leaving->setEnabled(false);
  leaving->setVisible(false);
  m_nCurrentPage = selected;
  CTemplatePage* entering = m_pPages[m_nCurrentPage];
  entering->setEnabled(true);
  // A page without a window has nothing to show.
  if (entering->IsCreated()) entering->setVisible(true);
}

void CTabCtrl_new::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  QSize strip = m_tabBar.sizeHint();
  m_tabBar.setGeometry(kStripIndent, 0, std::min(strip.width(), width() - 2 * kStripIndent), strip.height());
}

void CTabCtrl_new::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
  int top = TabStripHeight() - overlap;
  frame.rect = QRect(0, top, width(), height() - top);
  frame.shape = QTabBar::RoundedNorth;
  frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  frame.tabBarSize = m_tabBar.size();
  frame.tabBarRect = m_tabBar.geometry();
  frame.selectedTabRect = m_tabBar.tabRect(m_tabBar.currentIndex()).translated(m_tabBar.pos());
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}
