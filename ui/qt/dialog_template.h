#pragma once

#include <QFont>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace ui {

// One control of a dialog template, as stored in res/dialogs/<number>.json.
// Positions and sizes are in dialog units; id -1 marks a control without a
// number (labels and frames code never touches).
struct ControlEntry {
  int id = -1;
  QString kind;   // tab, dropdown, button, edit, groupbox, label, checkbox, progress, picture
  QString text;
  QString align;  // labels: left (default), right, center
  QString image;  // pictures: resource path
  QRect rect;
  bool visible = true;
  bool tabStop = false;
  bool notify = false;  // a label that reports clicks
  bool wrap = false;    // a label that wraps long lines at word boundaries
};

struct DialogTemplate {
  int number = 0;
  QSize size;
  QString caption;
  QString fontFace;
  int fontPoints = 8;
  std::vector<ControlEntry> controls;
};

// Reads template `number` from the program's resources; nothing when it is
// missing or malformed.
std::optional<DialogTemplate> LoadDialogTemplate(int number);

// The template's font: its face where the system has it, else the system's
// sans-serif face at the same size.
QFont TemplateFont(const DialogTemplate& dialogTemplate);

// The controls of a built dialog, found by number.
class TemplateControls {
 public:
  void Add(int id, QWidget* widget) { m_byId.insert(id, widget); }
  QWidget* Find(int id) const { return m_byId.value(id, nullptr); }
  template <class Widget>
  Widget* Get(int id) const {
    return qobject_cast<Widget*>(Find(id));
  }

 private:
  QHash<int, QWidget*> m_byId;
};

// Gives `host` the template's font, size and caption and creates its
// controls as children, in template order (which is also the tab order).
// Returns false when the template names an unknown kind.
bool BuildDialog(const DialogTemplate& dialogTemplate, QWidget& host, TemplateControls& controls);

// Control numbers live on the widgets too, so tests and tools find them.
int ControlId(const QWidget* widget);
QWidget* FindControl(const QWidget& host, int id);

}  // namespace ui
