#pragma once

#include <QRect>
#include <QTabBar>
#include <QWidget>

namespace ui {

// A tab control as the templates know it: a strip of tabs over a framed
// display area. The pages are not its children; they lie above it as its
// siblings, placed over the display area by the logic.
class TabControl : public QWidget {
  Q_OBJECT
 public:
  TabControl();

  QTabBar& TabBar() { return m_tabBar; }
  const QTabBar& TabBar() const { return m_tabBar; }

  // The display area within a control rectangle (larger false), or the
  // control rectangle that has a given display area (larger true).
  QRect AdjustRect(bool larger, const QRect& rect) const;

  // Places the strip again once its tabs changed.
  void LayoutStrip();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int TabStripHeight() const;

  QTabBar m_tabBar;
};

}  // namespace ui
