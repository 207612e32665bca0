#pragma once

#include "ui/property_com_port.h"
#include "ui/version_page.h"

class C_Debug_Log;

// The tab host: the main window's tab control. It owns both pages, creates
// them as children of its own parent (siblings lying above it), fits itself
// to the largest page and keeps exactly one page visible and enabled, the
// page of the selected tab.
class CTabCtrl_new {
 public:
  static constexpr int kPageCount = 2;

  CTabCtrl_new(ui::Face& face, C_Debug_Log& log);
  CTabCtrl_new(const CTabCtrl_new&) = delete;
  CTabCtrl_new& operator=(const CTabCtrl_new&) = delete;

  // Set-up, once the main window has built the control `controlId`: tabs,
  // pages, the first selection and the fit to the pages.
  void PreSubclassWindow(ui::DialogWindow& parent, int controlId);

  bool CreatePage(CTemplatePage& page, int templateNumber);
  void OnSelchange_Tab(int* result);
  // Sizes the tab control to the largest page as the pages are now, lays
  // the pages onto its display area, then fits the parent (FitParent). Runs
  // at set-up and again after a change of resolution, which scales the
  // pages by their own font, not by the parent's.
  void FitPages();
  // Grows the parent until it holds the tab control with the margin the
  // template gives it on the left and above also on the right and below:
  // with a wider system font the pages, and so the tab control, outgrow
  // the parent's template. The parent never shrinks.
  void FitParent();

  int CurrentPage() const { return m_nCurrentPage; }
  int MaxPageWidth() const { return m_nMaxPageWidth; }
  int MaxPageHeight() const { return m_nMaxPageHeight; }
  CProperty_COM_port& ComPage() { return m_pageCom; }
  C_Version& VersionPage() { return m_pageVersion; }

 private:
  void ShowFailure(const char* text);

  ui::Face& m_face;
  ui::DialogWindow* m_pParent = nullptr;
  int m_nControlId = 0;
  int m_nCurrentPage = 1;
  int m_nMaxPageWidth = 0;
  int m_nMaxPageHeight = 0;
  CProperty_COM_port m_pageCom;
  C_Version m_pageVersion;
  CTemplatePage* m_pPages[kPageCount];
};
