#include "ui/qt/tab_control.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>

#include <algorithm>

namespace ui {
namespace {

// Space between the frame and the display area, on every side.
constexpr int kDisplayInset = 3;
// The strip starts a little right of the frame's corner.
constexpr int kStripIndent = 2;

}  // namespace

TabControl::TabControl() : m_tabBar(this) {
  m_tabBar.setObjectName(QStringLiteral("tabStrip"));
  m_tabBar.setDrawBase(false);
  m_tabBar.setExpanding(false);
  m_tabBar.setFocusPolicy(Qt::ClickFocus);
}

int TabControl::TabStripHeight() const { return m_tabBar.sizeHint().height(); }

QRect TabControl::AdjustRect(bool larger, const QRect& rect) const {
  QMargins margins(kDisplayInset, TabStripHeight() + kDisplayInset, kDisplayInset, kDisplayInset);
  return larger ? rect.marginsAdded(margins) : rect.marginsRemoved(margins);
}

void TabControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutStrip();
}

void TabControl::LayoutStrip() {
  QSize strip = m_tabBar.sizeHint();
  m_tabBar.setGeometry(kStripIndent, 0, std::min(strip.width(), width() - 2 * kStripIndent), strip.height());
}

void TabControl::paintEvent(QPaintEvent*) {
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

}  // namespace ui
