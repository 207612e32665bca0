#pragma once

// A face that shows nothing: it keeps every window's state in memory, so the
// window's logic runs in tests without a display. Tests act as the user
// (clicks, list picks, typing, tab picks, the close box) and read back what
// the user would see. Like a real user, the test cannot reach a control that
// is disabled or hidden, or whose window is.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/face.h"

namespace memory_face {

class MemoryFace;

// A font's dialog base units: average character width and height in pixels.
struct BaseUnits {
  int width = 6;
  int height = 13;
};

struct ListItem {
  std::string text;
  int data = 0;
  std::string tip;
};

struct Control {
  int id = -1;
  std::string kind;  // the template's: button, edit, label, dropdown, tab, ...
  std::string text;
  bool enabled = true;
  bool shown = true;
  bool notify = false;  // a label that reports clicks
  bool checked = false;
  ui::Rect rect;
  std::vector<ListItem> items;
  int selected = -1;  // list entry or tab
  std::vector<std::string> tabs;
  int progressLower = 0, progressUpper = 100, progressPos = 0;
};

class MemoryWindow : public ui::DialogWindow {
 public:
  MemoryWindow(MemoryFace& face, int templateNumber, ui::WindowKind kind, MemoryWindow* parent,
               ui::DialogHandler& handler);
  ~MemoryWindow() override;

  // ----- What the user sees -----
  int TemplateNumber() const { return m_template; }
  ui::WindowKind Kind() const { return m_kind; }
  MemoryWindow* Parent() const { return m_parent; }
  bool Gone() const { return m_gone; }
  const std::string& Caption() const { return m_caption; }
  const Control* Find(int id) const;
  // Shown on screen: its own flag and, for a page, its parent's.
  bool OnScreen() const;
  // The user's input reaches it: enabled, on screen and, for a page, its
  // parent enabled too. A message window is a top-level of its own.
  bool TakesInput() const;
  bool Reachable(int id) const;
  int Focused() const { return m_focus; }
  int FrontCount() const { return m_frontCount; }
  std::vector<std::string> ListTexts(int id) const;
  std::vector<int> ListData(int id) const;
  std::string SelectedText(int id) const;

  // ----- What the user does; false when the user could not do it -----
  bool Click(int id);
  bool Pick(int id, const std::string& text);   // a list entry, by its text
  bool Type(int id, const std::string& text);   // replaces an edit field's text
  bool PickTab(int id, int index);
  bool PressShortcut(char key);
  // The close box: true when the logic let the window go.
  bool RequestClose();

  // ----- ui::DialogWindow -----
  void SetCaption(const std::string& caption) override { m_caption = caption; }
  void ShowWindow(bool visible) override { m_visible = visible; }
  bool IsWindowVisible() const override { return !m_gone && m_visible; }
  void EnableWindow(bool enabled) override { m_enabled = enabled; }
  bool IsWindowEnabled() const override { return !m_gone && m_enabled; }
  void BringToFront() override { ++m_frontCount; }
  ui::Rect WindowRect() const override { return m_rect; }
  void MoveWindow(const ui::Rect& rect) override { m_rect = rect; }
  // Windows have no frame here: the inside is the whole window.
  ui::Rect ClientRect() const override { return ui::Rect{0, 0, m_rect.width, m_rect.height}; }
  void SetClientSize(int width, int height) override {
    m_rect.width = width;
    m_rect.height = height;
  }

  void SetText(int id, const std::string& text) override;
  std::string Text(int id) const override;
  void Enable(int id, bool enabled) override;
  bool IsEnabled(int id) const override;
  void Show(int id, bool visible) override;
  bool IsShown(int id) const override;
  void Focus(int id) override;
  ui::Rect ControlRect(int id) const override;
  void MoveControl(int id, const ui::Rect& rect) override;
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
  ui::Rect AdjustTabRect(int id, bool larger, const ui::Rect& rect) const override;
  void AddShortcut(int commandId, char key) override;

 private:
  friend class MemoryFace;
  Control* Get(int id);
  bool LoadTemplate();

  MemoryFace& m_face;
  int m_template;
  ui::WindowKind m_kind;
  MemoryWindow* m_parent;
  ui::DialogHandler& m_handler;
  std::string m_caption;
  bool m_visible = false;
  bool m_enabled = true;
  bool m_gone = false;
  ui::Rect m_rect;
  int m_focus = -1;
  int m_frontCount = 0;
  std::map<int, Control> m_controls;
  std::map<char, int> m_shortcuts;
};

// One message box as the logic showed it, with what was on screen then.
struct ShownBox {
  std::string text;
  ui::MessageIcon icon = ui::MessageIcon::None;
  MemoryWindow* owner = nullptr;
  bool ownerWindowEnabled = false;  // the top-level window the box belongs to
  bool messageWindowUp = false;
  bool busyCursor = false;
};

class MemoryFace : public ui::Face {
 public:
  // Templates are read from `templateFolder` (res/dialogs).
  explicit MemoryFace(std::string templateFolder);
  ~MemoryFace() override;

  // ----- ui::Face -----
  std::unique_ptr<ui::DialogWindow> CreateDialogWindow(int templateNumber, ui::WindowKind kind,
                                                       ui::DialogWindow* parent, ui::DialogHandler& handler) override;
  // Shows the window and runs the test's user, WhileModal(), with the pump
  // installed; returns when it is done.
  void RunModal(ui::DialogWindow& window) override;
  void ShowMessageBox(ui::DialogWindow* owner, const std::string& text, ui::MessageIcon icon) override;
  std::optional<std::string> ChooseUpdateFile(ui::DialogWindow* owner) override;
  void OpenAddress(const std::string& address) override { openedAddresses.push_back(address); }
  void SetBusyCursor(bool busy) override { busyCursor = busy; }

  // ----- The test's side -----
  // What the user does while the main window runs modally.
  std::function<void(MemoryWindow& main)> whileModal;
  // Run each time the link's waits pump, as the user acting while the
  // program works (clicking Cancel, looking at the screen).
  std::function<void()> onPump;
  // The file chooser's answer: nothing is the user's Cancel.
  std::optional<std::string> chosenFile;
  // Templates that cannot be built, and tab indexes a tab control refuses.
  std::vector<int> failingTemplates;
  std::vector<int> failingTabs;
  // The fonts the system gives in place of a template's face, by face;
  // every other face has base units of 6 x 13.
  std::map<std::string, BaseUnits> fontBaseUnits;

  std::vector<ShownBox> boxes;
  std::vector<std::string> BoxTexts() const;
  std::vector<std::string> openedAddresses;
  int fileChooserOpened = 0;
  bool busyCursor = false;

  // The windows that exist now, oldest first.
  const std::vector<MemoryWindow*>& Windows() const { return m_windows; }
  // The visible window of `templateNumber`, or null.
  MemoryWindow* Showing(int templateNumber) const;
  const std::string& TemplateFolder() const { return m_templateFolder; }

  // Installs the pump for tests that call the logic without RunModal.
  class Pumping {
   public:
    explicit Pumping(MemoryFace& face);
    ~Pumping();
    Pumping(const Pumping&) = delete;
    Pumping& operator=(const Pumping&) = delete;
  };

 private:
  friend class MemoryWindow;
  void Forget(MemoryWindow* window);

  std::string m_templateFolder;
  std::vector<MemoryWindow*> m_windows;
};

}  // namespace memory_face
