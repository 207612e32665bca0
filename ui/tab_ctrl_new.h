#pragma once

#include <QTabBar>
#include <QWidget>

#include "ui/property_com_port.h"
#include "ui/version_page.h"

class C_Debug_Log;

// The tab host: a tab strip over a framed display area. It owns both pages,
// creates them as children of its own parent (siblings lying above it), fits
// itself to the largest page and keeps exactly one page visible and enabled,
// the page of the selected tab.
class CTabCtrl_new : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPageCount = 2;

  explicit CTabCtrl_new(C_Debug_Log& log);

  // Set-up, once the main window has placed the control: tabs, pages, the
  // first selection and the fit to the pages.
  void PreSubclassWindow();

  bool CreatePage(CTemplatePage& page, int templateNumber);
  void OnSelchange_Tab(int* result);

  // The display area within a control rectangle (larger false), or the
  // control rectangle that has a given display area (larger true).
  QRect AdjustRect(bool larger, const QRect& rect) const;

  QTabBar& TabBar() { return m_tabBar; }
  int CurrentPage() const { return m_nCurrentPage; }
  int MaxPageWidth() const { return m_nMaxPageWidth; }
  int MaxPageHeight() const { return m_nMaxPageHeight; }
  CProperty_COM_port& ComPage() { return m_pageCom; }
  C_Version& VersionPage() { return m_pageVersion; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int TabStripHeight() const;

  QWidget* m_pParent = nullptr;
  int m_nCurrentPage = 1;
  int m_nMaxPageWidth = 0;
  int m_nMaxPageHeight = 0;
  CProperty_COM_port m_pageCom;
  C_Version m_pageVersion;
  CTemplatePage* m_pPages[kPageCount];
  QTabBar m_tabBar;
};
