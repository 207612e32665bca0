#pragma once

// What the window's logic needs of a windowing system, and nothing more.
// The pages, the tab host, the state message and the main window are written
// once against these interfaces and know their controls only by the numbers
// their dialog templates give them. A face (Qt on Linux, Win32 on Windows,
// an in-memory one for tests) builds the windows from the templates, shows
// them and delivers the user's input back as notices.
//
// Texts are UTF-8 throughout. Pixels are the face's own; the logic only
// passes rectangles from one call to the next.

#include <memory>
#include <optional>
#include <string>

namespace ui {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class MessageIcon { None, Exclamation };

// What a control reports. Only the user's own actions are reported: text or
// selections set by the logic report nothing, with one exception: setting an
// edit field's text reports Edited, as typing does.
enum class Notice {
  Clicked,           // a button, a check box, a label that reports clicks, a shortcut
  SelectionChanged,  // the user picked a list entry or a tab
  Edited,            // an edit field's text changed
};

// How a template becomes a window.
enum class WindowKind {
  Main,     // top-level, the program's main window; closes only when its logic agrees
  Page,     // child of `parent`, created hidden, no caption or border
  Message,  // modeless top-level owned by `parent`: kept above it, live while it is disabled
};

// The logic side of one window. Every call comes on the user-interface
// thread, also from inside the link's waits while they pump.
class DialogHandler {
 public:
  virtual ~DialogHandler() = default;
  // The controls exist; the window is not shown yet.
  virtual void OnInitDialog() {}
  virtual void OnNotice(int /*controlId*/, Notice /*notice*/) {}
  // The close box, the system menu's Close or Alt+F4: true lets the window
  // go. Escape and Enter that no button takes are never reported.
  virtual bool OnCloseRequest() { return true; }
  // The system scaled the window to another resolution (it moved to a
  // screen of another DPI) and laid its controls out again.
  virtual void OnScaleChanged() {}
};

// One window built from a dialog template, seen through its control numbers.
// A call naming a control the template does not have does nothing and
// returns the empty value. A window may go before its DialogWindow object
// (its parent took it along); every call then does nothing.
class DialogWindow {
 public:
  virtual ~DialogWindow() = default;

  // The window itself.
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void ShowWindow(bool visible) = 0;
  virtual bool IsWindowVisible() const = 0;
  virtual void EnableWindow(bool enabled) = 0;
  virtual bool IsWindowEnabled() const = 0;
  // Above its owner, activated, painted now: the caller may not return to
  // the event loop for a while.
  virtual void BringToFront() = 0;
  // Position and size within the parent (pages) or on the screen.
  virtual Rect WindowRect() const = 0;
  virtual void MoveWindow(const Rect& rect) = 0;
  // The window's inside, where its controls lie, with (0,0) at its top-left
  // corner; and a new size for it: the frame follows, the place stays.
  virtual Rect ClientRect() const = 0;
  virtual void SetClientSize(int width, int height) = 0;

  // Any control.
  virtual void SetText(int id, const std::string& text) = 0;
  virtual std::string Text(int id) const = 0;
  virtual void Enable(int id, bool enabled) = 0;
  virtual bool IsEnabled(int id) const = 0;
  virtual void Show(int id, bool visible) = 0;
  virtual bool IsShown(int id) const = 0;
  virtual void Focus(int id) = 0;
  virtual Rect ControlRect(int id) const = 0;
  virtual void MoveControl(int id, const Rect& rect) = 0;

  // Check boxes.
  virtual void SetChecked(int id, bool checked) = 0;
  virtual bool IsChecked(int id) const = 0;

  // Drop-down lists. Each entry has a text, a number (its item data) and an
  // optional tip shown on hovering. Selecting by code reports nothing.
  virtual void ClearList(int id) = 0;
  virtual void AddListItem(int id, const std::string& text, int data, const std::string& tip = {}) = 0;
  virtual int ListCount(int id) const = 0;
  virtual void SelectListItem(int id, int index) = 0;
  virtual int SelectedListItem(int id) const = 0;  // -1: none
  virtual int ListItemData(int id, int index) const = 0;

  // Progress bars.
  virtual void SetProgressRange(int id, int lower, int upper) = 0;
  virtual void SetProgressPos(int id, int position) = 0;
  virtual int ProgressPos(int id) const = 0;

  // Tab controls. Selecting by code reports nothing.
  virtual bool InsertTab(int id, int index, const std::string& text) = 0;
  virtual int SelectedTab(int id) const = 0;  // -1: none
  virtual void SelectTab(int id, int index) = 0;
  // The display area within a control rectangle (larger false), or the
  // control rectangle that has a given display area (larger true).
  virtual Rect AdjustTabRect(int id, bool larger, const Rect& rect) const = 0;

  // Ctrl+Shift+`key` anywhere in this window reports Clicked for
  // `commandId`, as if a button of that number had been pressed.
  virtual void AddShortcut(int commandId, char key) = 0;
};

// The windowing system.
class Face {
 public:
  virtual ~Face() = default;

  // Builds template `templateNumber` as a window of `kind` and runs
  // handler.OnInitDialog(). Null when the template cannot be built.
  // `parent` is required for pages and messages.
  virtual std::unique_ptr<DialogWindow> CreateDialogWindow(int templateNumber, WindowKind kind,
                                                           DialogWindow* parent, DialogHandler& handler) = 0;
  // Shows a main window and handles input until it closes (or the program
  // is asked to stop). While it runs, the link's waits pump this face.
  virtual void RunModal(DialogWindow& window) = 0;

  // A message box with the application's name as caption and an OK button,
  // modal to `owner`'s top-level window; returns when the user confirms it.
  virtual void ShowMessageBox(DialogWindow* owner, const std::string& text, MessageIcon icon) = 0;
  // An existing update file ("Encrypted Update (*.enc)", default extension
  // "enc"); nothing when the user cancels.
  virtual std::optional<std::string> ChooseUpdateFile(DialogWindow* owner) = 0;
  // Hands a web address to the desktop; a failure goes unnoticed.
  virtual void OpenAddress(const std::string& address) = 0;
  // The hourglass over the whole application, on or off.
  virtual void SetBusyCursor(bool busy) = 0;
};

}  // namespace ui
