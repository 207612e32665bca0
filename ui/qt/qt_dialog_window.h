#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/face.h"
#include "ui/qt/dialog_template.h"

namespace ui {

// One window of the Qt face: the widgets built from a dialog template, seen
// through their control numbers, reporting the user's actions to the
// window's handler.
class QtDialogWindow : public DialogWindow {
 public:
  QtDialogWindow(WindowKind kind, DialogHandler& handler);
  ~QtDialogWindow() override;

  // Builds template `templateNumber` under `parent` (pages and messages);
  // false when the template cannot be built.
  bool Build(int templateNumber, QtDialogWindow* parent);

  // The window's widget; null once it went (its parent took it along).
  QWidget* Widget() const { return m_host.data(); }
  WindowKind Kind() const { return m_kind; }
  QWidget* FindControl(int id) const;

  void SetCaption(const std::string& caption) override;
  void ShowWindow(bool visible) override;
  bool IsWindowVisible() const override;
  void EnableWindow(bool enabled) override;
  bool IsWindowEnabled() const override;
  void BringToFront() override;
  Rect WindowRect() const override;
  void MoveWindow(const Rect& rect) override;
  Rect ClientRect() const override;
  void SetClientSize(int width, int height) override;

  void SetText(int id, const std::string& text) override;
  std::string Text(int id) const override;
  void Enable(int id, bool enabled) override;
  bool IsEnabled(int id) const override;
  void Show(int id, bool visible) override;
  bool IsShown(int id) const override;
  void Focus(int id) override;
  Rect ControlRect(int id) const override;
  void MoveControl(int id, const Rect& rect) override;

  void SetChecked(int id, bool checked) override;
  bool IsChecked(int id) const override;

  void ClearList(int id) override;
  void AddListItem(int id, const std::string& text, int data, const std::string& tip) override;
  int ListCount(int id) const override;
  void SelectListItem(int id, int index) override;
  int SelectedListItem(int id) const override;
  int ListItemData(int id, int index) const override;

  void SetProgressRange(int id, int lower, int upper) override;
  void SetProgressPos(int id, int position) override;
  int ProgressPos(int id) const override;

  bool InsertTab(int id, int index, const std::string& text) override;
  int SelectedTab(int id) const override;
  void SelectTab(int id, int index) override;
  Rect AdjustTabRect(int id, bool larger, const Rect& rect) const override;

  void AddShortcut(int commandId, char key) override;

 private:
  template <class Widget>
  Widget* Get(int id) const {
    return qobject_cast<Widget*>(FindControl(id));
  }
  void ReportUserActions(const TemplateControls& controls, const DialogTemplate& dialogTemplate);
  void Notify(int id, Notice notice) { m_handler.OnNotice(id, notice); }

  WindowKind m_kind;
  DialogHandler& m_handler;
  QPointer<QWidget> m_host;
  TemplateControls m_controls;
};

// The widget a window of the Qt face shows; null for a window of another
// face and once the window went.
QWidget* WidgetOf(const DialogWindow* window);

}  // namespace ui
