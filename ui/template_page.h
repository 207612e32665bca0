#pragma once

#include <memory>

#include "ui/face.h"

// A tab page: constructed without a window, created later as a hidden child
// of the main window from its dialog template. The tab host alone decides
// when it is shown, and tells it after showing it.
class CTemplatePage {
 public:
  CTemplatePage(ui::Face& face, int templateNumber);
  virtual ~CTemplatePage() = default;
  CTemplatePage(const CTemplatePage&) = delete;
  CTemplatePage& operator=(const CTemplatePage&) = delete;

  // Builds the page's window from its template under `parent` and runs its
  // initialisation; false when the template cannot be built.
  bool Create(ui::DialogWindow& parent);
  bool IsCreated() const { return m_wnd != nullptr; }
  int TemplateNumber() const { return m_nTemplate; }
  // The page's window once created, else null.
  ui::DialogWindow* Window() const { return m_wnd.get(); }

  // The tab host has just shown the page (its tab chosen).
  virtual void OnShowPage() {}

 protected:
  virtual bool OnInitDialog() = 0;
  virtual void OnNotice(int /*controlId*/, ui::Notice /*notice*/) {}

  ui::Face& m_face;
  // The window the page was created under (the main window).
  ui::DialogWindow* m_pParentWnd = nullptr;

 private:
  // What the face reports of the page's window, handed to the page. The
  // set-up runs once the window is in hand, not from the face's call.
  class Events : public ui::DialogHandler {
   public:
    explicit Events(CTemplatePage& page) : m_page(page) {}
    void OnNotice(int controlId, ui::Notice notice) override { m_page.OnNotice(controlId, notice); }

   private:
    CTemplatePage& m_page;
  };

  int m_nTemplate;
  Events m_events{*this};
  std::unique_ptr<ui::DialogWindow> m_wnd;
};
