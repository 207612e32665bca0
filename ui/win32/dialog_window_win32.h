#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/face.h"
#include "ui/win32/dialog_resource.h"

namespace ui::win32 {

// One window of ours, built by the dialog manager from the program's dialog
// resource of the template's number. The dialog procedure hands the user's
// input to the window's DialogHandler; the operations below work on the
// controls by their numbers.
class Win32DialogWindow : public DialogWindow {
 public:
  // Builds the window; Handle() stays null when that fails. `parent` is the
  // parent of a page and the owner of a message.
  Win32DialogWindow(int templateNumber, WindowKind kind, HWND parent, DialogHandler& handler);
  ~Win32DialogWindow() override;
  Win32DialogWindow(const Win32DialogWindow&) = delete;
  Win32DialogWindow& operator=(const Win32DialogWindow&) = delete;

  // Null once the window has gone (its parent or owner took it along).
  HWND Handle() const { return m_hwnd; }
  WindowKind Kind() const { return m_kind; }

  // The window of ours `hwnd` is, or null. Any thread may ask; the object
  // is the user-interface thread's.
  static Win32DialogWindow* FromHandle(HWND hwnd);

  // Ctrl+Shift+`virtualKey` arrived in this window: true when one of its
  // shortcuts took it and reported its command.
  bool TakeShortcut(WPARAM virtualKey);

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
  void AddListItem(int id, const std::string& text, int data, const std::string& tip = {}) override;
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
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCreated(HWND hwnd);
  void OnGone();
  // A control's notification, delivered to the dialog that holds it.
  static void DeliverCommand(HWND control, int id, int code);
  // The icons and pictures in the size for the window's resolution, at
  // its creation and whenever it changes.
  void ApplyScale();
  void ReleaseScaledImages();

  HWND Control(int id) const;
  // Sends `message` to control `id`; `fallback` when there is no such control.
  LRESULT SendToControl(int id, UINT message, WPARAM wParam, LPARAM lParam, LRESULT fallback) const;

  WindowKind m_kind;
  int m_templateNumber;
  DialogHandler& m_handler;
  HWND m_hwnd = nullptr;
  HICON m_icon = nullptr;
  HICON m_smallIcon = nullptr;
  std::vector<PictureControl> m_pictures;
  std::vector<HBITMAP> m_pictureBitmaps;  // the ones shown, ours to delete
  std::vector<std::pair<WPARAM, int>> m_shortcuts;  // virtual key, command
};

// The caption of a window or the text of a control, UTF-8.
std::string WindowText(HWND hwnd);

}  // namespace ui::win32
