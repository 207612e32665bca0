#include "tests/ui/memory/memory_face.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include "platform/clock.h"
#include "platform/message_pump.h"

namespace memory_face {
namespace {

// Pixels of dialog units in a font of the given base units: a horizontal
// dialog unit is a quarter of the character width, a vertical one an eighth
// of its height.
int PixelsX(int units, const BaseUnits& font) { return (units * font.width + 2) / 4; }
int PixelsY(int units, const BaseUnits& font) { return (units * font.height + 4) / 8; }
ui::Rect Pixels(const QJsonArray& r, const BaseUnits& font) {
  return ui::Rect{PixelsX(r[0].toInt(), font), PixelsY(r[1].toInt(), font), PixelsX(r[2].toInt(), font),
                  PixelsY(r[3].toInt(), font)};
}

// The tab control's frame around its display area, and its strip above.
constexpr int kTabInset = 2;
constexpr int kTabStrip = 20;

}  // namespace

// ---------------------------------------------------------------- MemoryWindow

MemoryWindow::MemoryWindow(MemoryFace& face, int templateNumber, ui::WindowKind kind, MemoryWindow* parent,
                           ui::DialogHandler& handler)
    : m_face(face), m_template(templateNumber), m_kind(kind), m_parent(parent), m_handler(handler) {}

MemoryWindow::~MemoryWindow() { m_face.Forget(this); }

bool MemoryWindow::LoadTemplate() {
  QFile file(QString::fromStdString(m_face.TemplateFolder()) + QStringLiteral("/%1.json").arg(m_template));
  if (!file.open(QIODevice::ReadOnly)) return false;
  QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
  QJsonArray size = root.value("size").toArray();
  if (size.size() != 2) return false;
  const std::string face = root.value("font").toObject().value("face").toString().toStdString();
  const auto substitute = m_face.fontBaseUnits.find(face);
  const BaseUnits font = substitute == m_face.fontBaseUnits.end() ? BaseUnits{} : substitute->second;
  m_rect = ui::Rect{0, 0, PixelsX(size[0].toInt(), font), PixelsY(size[1].toInt(), font)};
  m_caption = root.value("caption").toString().toStdString();
  for (const QJsonValue& value : root.value("controls").toArray()) {
    QJsonObject o = value.toObject();
    Control c;
    c.id = o.value("id").toInt(-1);
    c.kind = o.value("kind").toString().toStdString();
    c.text = o.value("text").toString().toStdString();
    c.shown = o.value("visible").toBool(true);
    c.notify = o.value("notify").toBool(false);
    c.rect = Pixels(o.value("rect").toArray(), font);
    if (c.id >= 0) m_controls[c.id] = c;
  }
  return true;
}

Control* MemoryWindow::Get(int id) {
  if (m_gone) return nullptr;
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : &it->second;
}

const Control* MemoryWindow::Find(int id) const { return const_cast<MemoryWindow*>(this)->Get(id); }

bool MemoryWindow::OnScreen() const {
  if (m_gone || !m_visible) return false;
  return m_kind != ui::WindowKind::Page || (m_parent && m_parent->OnScreen());
}

bool MemoryWindow::TakesInput() const {
  if (!OnScreen() || !m_enabled) return false;
  return m_kind != ui::WindowKind::Page || (m_parent && m_parent->TakesInput());
}

bool MemoryWindow::Reachable(int id) const {
  const Control* c = Find(id);
  return c && c->enabled && c->shown && TakesInput();
}

std::vector<std::string> MemoryWindow::ListTexts(int id) const {
  std::vector<std::string> texts;
  if (const Control* c = Find(id)) {
    for (const ListItem& item : c->items) texts.push_back(item.text);
  }
  return texts;
}

std::vector<int> MemoryWindow::ListData(int id) const {
  std::vector<int> data;
  if (const Control* c = Find(id)) {
    for (const ListItem& item : c->items) data.push_back(item.data);
  }
  return data;
}

std::string MemoryWindow::SelectedText(int id) const {
  const Control* c = Find(id);
  if (!c || c->selected < 0 || c->selected >= static_cast<int>(c->items.size())) return {};
  return c->items[c->selected].text;
}

bool MemoryWindow::Click(int id) {
  if (!Reachable(id)) return false;
  Control& c = *Get(id);
  if (c.kind == "checkbox") c.checked = !c.checked;
  if (c.kind == "label" && !c.notify) return true;
  m_handler.OnNotice(id, ui::Notice::Clicked);
  return true;
}

bool MemoryWindow::Pick(int id, const std::string& text) {
  if (!Reachable(id)) return false;
  Control& c = *Get(id);
  auto it = std::find_if(c.items.begin(), c.items.end(), [&](const ListItem& item) { return item.text == text; });
  if (it == c.items.end()) return false;
  c.selected = static_cast<int>(it - c.items.begin());
  m_handler.OnNotice(id, ui::Notice::SelectionChanged);
  return true;
}

bool MemoryWindow::Type(int id, const std::string& text) {
  if (!Reachable(id) || Get(id)->kind != "edit") return false;
  SetText(id, text);
  return true;
}

bool MemoryWindow::PickTab(int id, int index) {
  if (!Reachable(id)) return false;
  Control& c = *Get(id);
  if (index < 0 || index >= static_cast<int>(c.tabs.size())) return false;
  // Clicking the tab that is already selected reports nothing.
  if (c.selected == index) return true;
  c.selected = index;
  m_handler.OnNotice(id, ui::Notice::SelectionChanged);
  return true;
}

bool MemoryWindow::PressShortcut(char key) {
  auto it = m_shortcuts.find(key);
  if (it == m_shortcuts.end() || !TakesInput()) return false;
  m_handler.OnNotice(it->second, ui::Notice::Clicked);
  return true;
}

bool MemoryWindow::RequestClose() {
  if (!OnScreen()) return false;
  if (!m_handler.OnCloseRequest()) return false;
  m_visible = false;
  return true;
}

void MemoryWindow::SetText(int id, const std::string& text) {
  Control* c = Get(id);
  if (!c) return;
  c->text = text;
  // An edit field reports a text set by code as typing does.
  if (c->kind == "edit") m_handler.OnNotice(id, ui::Notice::Edited);
}

std::string MemoryWindow::Text(int id) const {
  const Control* c = Find(id);
  return c ? c->text : std::string();
}

void MemoryWindow::Enable(int id, bool enabled) {
  if (Control* c = Get(id)) c->enabled = enabled;
}
bool MemoryWindow::IsEnabled(int id) const {
  const Control* c = Find(id);
  return c && c->enabled;
}
void MemoryWindow::Show(int id, bool visible) {
  if (Control* c = Get(id)) c->shown = visible;
}
bool MemoryWindow::IsShown(int id) const {
  const Control* c = Find(id);
  return c && c->shown;
}
void MemoryWindow::Focus(int id) {
  if (Get(id)) m_focus = id;
}
ui::Rect MemoryWindow::ControlRect(int id) const {
  const Control* c = Find(id);
  return c ? c->rect : ui::Rect{};
}
void MemoryWindow::MoveControl(int id, const ui::Rect& rect) {
  if (Control* c = Get(id)) c->rect = rect;
}
void MemoryWindow::SetChecked(int id, bool checked) {
  if (Control* c = Get(id)) c->checked = checked;
}
bool MemoryWindow::IsChecked(int id) const {
  const Control* c = Find(id);
  return c && c->checked;
}
void MemoryWindow::ClearList(int id) {
  if (Control* c = Get(id)) {
    c->items.clear();
    c->selected = -1;
  }
}
void MemoryWindow::AddListItem(int id, const std::string& text, int data, const std::string& tip) {
  if (Control* c = Get(id)) c->items.push_back({text, data, tip});
}
int MemoryWindow::ListCount(int id) const {
  const Control* c = Find(id);
  return c ? static_cast<int>(c->items.size()) : 0;
}
void MemoryWindow::SelectListItem(int id, int index) {
  Control* c = Get(id);
  if (c) c->selected = (index >= 0 && index < static_cast<int>(c->items.size())) ? index : -1;
}
int MemoryWindow::SelectedListItem(int id) const {
  const Control* c = Find(id);
  return c ? c->selected : -1;
}
int MemoryWindow::ListItemData(int id, int index) const {
  const Control* c = Find(id);
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return 0;
  return c->items[index].data;
}
void MemoryWindow::SetProgressRange(int id, int lower, int upper) {
  if (Control* c = Get(id)) {
    c->progressLower = lower;
    c->progressUpper = upper;
  }
}
void MemoryWindow::SetProgressPos(int id, int position) {
  if (Control* c = Get(id)) c->progressPos = std::clamp(position, c->progressLower, c->progressUpper);
}
int MemoryWindow::ProgressPos(int id) const {
  const Control* c = Find(id);
  return c ? c->progressPos : 0;
}
bool MemoryWindow::InsertTab(int id, int index, const std::string& text) {
  Control* c = Get(id);
  if (!c || c->kind != "tab" || index < 0) return false;
  if (std::count(m_face.failingTabs.begin(), m_face.failingTabs.end(), index)) return false;
  // Past the end: at the end, as a tab control does.
  index = std::min(index, static_cast<int>(c->tabs.size()));
  c->tabs.insert(c->tabs.begin() + index, text);
  // The first tab becomes the selection, silently.
  if (c->selected < 0) c->selected = 0;
  return true;
}
int MemoryWindow::SelectedTab(int id) const {
  const Control* c = Find(id);
  return c && c->kind == "tab" ? c->selected : -1;
}
void MemoryWindow::SelectTab(int id, int index) {
  Control* c = Get(id);
  if (c && c->kind == "tab" && index >= 0 && index < static_cast<int>(c->tabs.size())) c->selected = index;
}
ui::Rect MemoryWindow::AdjustTabRect(int id, bool larger, const ui::Rect& r) const {
  if (!Find(id)) return r;
  int sign = larger ? 1 : -1;
  return ui::Rect{r.x - sign * kTabInset, r.y - sign * (kTabStrip + kTabInset), r.width + sign * 2 * kTabInset,
                  r.height + sign * (kTabStrip + 2 * kTabInset)};
}
void MemoryWindow::AddShortcut(int commandId, char key) { m_shortcuts[key] = commandId; }

// ------------------------------------------------------------------ MemoryFace

MemoryFace::MemoryFace(std::string templateFolder) : m_templateFolder(std::move(templateFolder)) {}

MemoryFace::~MemoryFace() {
  for (MemoryWindow* window : m_windows) window->m_gone = true;
}

std::unique_ptr<ui::DialogWindow> MemoryFace::CreateDialogWindow(int templateNumber, ui::WindowKind kind,
                                                                 ui::DialogWindow* parent,
                                                                 ui::DialogHandler& handler) {
  if (std::count(failingTemplates.begin(), failingTemplates.end(), templateNumber)) return nullptr;
  auto* parentWindow = dynamic_cast<MemoryWindow*>(parent);
  if (kind == ui::WindowKind::Page && !parentWindow) return nullptr;
  auto window = std::make_unique<MemoryWindow>(*this, templateNumber, kind, parentWindow, handler);
  if (!window->LoadTemplate()) return nullptr;
  m_windows.push_back(window.get());
  handler.OnInitDialog();
  return window;
}

void MemoryFace::Forget(MemoryWindow* window) {
  m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
  // Its child windows go with it; their objects may live on.
  for (MemoryWindow* other : m_windows) {
    if (other->m_parent == window) {
      other->m_gone = true;
      other->m_parent = nullptr;
    }
  }
}

void MemoryFace::RunModal(ui::DialogWindow& window) {
  auto& main = dynamic_cast<MemoryWindow&>(window);
  Pumping pump(*this);
  main.ShowWindow(true);
  if (whileModal) whileModal(main);
}

void MemoryFace::ShowMessageBox(ui::DialogWindow* owner, const std::string& text, ui::MessageIcon icon) {
  ShownBox box{text, icon, dynamic_cast<MemoryWindow*>(owner)};
  MemoryWindow* top = box.owner;
  while (top && top->Kind() == ui::WindowKind::Page) top = top->Parent();
  box.ownerWindowEnabled = top && top->IsWindowEnabled();
  box.messageWindowUp = std::any_of(m_windows.begin(), m_windows.end(), [](const MemoryWindow* w) {
    return w->Kind() == ui::WindowKind::Message && w->OnScreen();
  });
  box.busyCursor = busyCursor;
  boxes.push_back(box);
}

std::optional<std::string> MemoryFace::ChooseUpdateFile(ui::DialogWindow*) {
  ++fileChooserOpened;
  return chosenFile;
}

std::vector<std::string> MemoryFace::BoxTexts() const {
  std::vector<std::string> texts;
  for (const ShownBox& box : boxes) texts.push_back(box.text);
  return texts;
}

MemoryWindow* MemoryFace::Showing(int templateNumber) const {
  for (MemoryWindow* window : m_windows) {
    if (window->TemplateNumber() == templateNumber && window->OnScreen()) return window;
  }
  return nullptr;
}

MemoryFace::Pumping::Pumping(MemoryFace& face) {
  platform::SetPumpHook([&face](platform::Clock::time_point) {
    if (face.onPump) face.onPump();
    // The caller, platform::WaitPumping, sleeps out the rest of the wait.
  });
}

MemoryFace::Pumping::~Pumping() { platform::SetPumpHook({}); }

}  // namespace memory_face
