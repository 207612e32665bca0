#pragma once

#include <QWidget>

#include "ui/dialog_template.h"

// A tab page: constructed without a window, created later as a hidden child
// of the main window from its dialog template. The tab host alone decides
// when it is shown.
class CTemplatePage : public QWidget {
  Q_OBJECT
 public:
  explicit CTemplatePage(int templateNumber, QWidget* parent = nullptr);

  // Builds the page's window from its template under `parent` and runs its
  // initialisation; false when the template cannot be built.
  bool Create(QWidget* parent);
  bool IsCreated() const { return m_bCreated; }
  int TemplateNumber() const { return m_nTemplate; }

 protected:
  virtual void DoDataExchange() = 0;
  virtual bool OnInitDialog() = 0;

  template <class Widget>
  void Bind(Widget*& member, int id) {
    member = m_controls.Get<Widget>(id);
  }

 private:
  int m_nTemplate;
  bool m_bCreated = false;
  ui::TemplateControls m_controls;
};
