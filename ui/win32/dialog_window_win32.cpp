// The window's operations: each one message or call of the system's, on the
// control the template numbers.
#include "ui/win32/dialog_window_win32.h"

#include <commctrl.h>

#include "platform/win32/wide_text.h"

namespace ui::win32 {

using platform::win32::Narrow;
using platform::win32::Widen;

namespace {

Rect ToRect(const RECT& rect) { return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

RECT ToRECT(const Rect& rect) { return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height}; }

bool HasStyle(HWND hwnd, LONG_PTR style) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & style) != 0; }

// A window's rectangle in the client coordinates of its parent, or on the
// screen for a top-level window.
Rect RectInParent(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  if (HasStyle(hwnd, WS_CHILD)) MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
  return ToRect(rect);
}

}  // namespace

std::string WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

HWND Win32DialogWindow::Control(int id) const { return m_hwnd ? GetDlgItem(m_hwnd, id) : nullptr; }

LRESULT Win32DialogWindow::SendToControl(int id, UINT message, WPARAM wParam, LPARAM lParam, LRESULT fallback) const {
  HWND control = Control(id);
  return control ? SendMessageW(control, message, wParam, lParam) : fallback;
}

void Win32DialogWindow::SetCaption(const std::string& caption) {
  if (m_hwnd) SetWindowTextW(m_hwnd, Widen(caption).c_str());
}

void Win32DialogWindow::ShowWindow(bool visible) {
  if (m_hwnd) ::ShowWindow(m_hwnd, visible ? SW_SHOW : SW_HIDE);
}

// The window's own flag: a page counts as shown while its tab is chosen,
// whether or not the main window is on the screen.
bool Win32DialogWindow::IsWindowVisible() const { return m_hwnd && HasStyle(m_hwnd, WS_VISIBLE); }

void Win32DialogWindow::EnableWindow(bool enabled) {
  if (m_hwnd) ::EnableWindow(m_hwnd, enabled);
}

bool Win32DialogWindow::IsWindowEnabled() const { return m_hwnd && ::IsWindowEnabled(m_hwnd); }

void Win32DialogWindow::BringToFront() {
  if (!m_hwnd) return;
  SetWindowPos(m_hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(m_hwnd);
  // Painted now: the caller keeps the thread busy.
  UpdateWindow(m_hwnd);
}

Rect Win32DialogWindow::WindowRect() const { return m_hwnd ? RectInParent(m_hwnd) : Rect{}; }

void Win32DialogWindow::MoveWindow(const Rect& rect) {
  if (m_hwnd) ::MoveWindow(m_hwnd, rect.x, rect.y, rect.width, rect.height, TRUE);
}

Rect Win32DialogWindow::ClientRect() const {
  RECT rect{};
  if (m_hwnd) GetClientRect(m_hwnd, &rect);
  return ToRect(rect);
}

void Win32DialogWindow::SetClientSize(int width, int height) {
  if (!m_hwnd) return;
  // The frame as it is now, whatever the style and resolution made it.
  RECT window{};
  RECT client{};
  GetWindowRect(m_hwnd, &window);
  GetClientRect(m_hwnd, &client);
  const int frameWidth = (window.right - window.left) - (client.right - client.left);
  const int frameHeight = (window.bottom - window.top) - (client.bottom - client.top);
  SetWindowPos(m_hwnd, nullptr, 0, 0, width + frameWidth, height + frameHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32DialogWindow::SetText(int id, const std::string& text) {
  // WM_SETTEXT: an edit field reports the change (EN_CHANGE) as typing does.
  if (HWND control = Control(id)) SetWindowTextW(control, Widen(text).c_str());
}

std::string Win32DialogWindow::Text(int id) const {
  HWND control = Control(id);
  return control ? WindowText(control) : std::string();
}

void Win32DialogWindow::Enable(int id, bool enabled) {
  HWND control = Control(id);
  if (!control) return;
  // A disabled control keeps no keyboard focus: it moves on to the next
  // control first, or the keyboard would go dead.
  if (!enabled && GetFocus() == control) SendMessageW(m_hwnd, WM_NEXTDLGCTL, 0, FALSE);
  ::EnableWindow(control, enabled);
}

bool Win32DialogWindow::IsEnabled(int id) const {
  HWND control = Control(id);
  return control && ::IsWindowEnabled(control);
}

void Win32DialogWindow::Show(int id, bool visible) {
  if (HWND control = Control(id)) ::ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
}

bool Win32DialogWindow::IsShown(int id) const {
  HWND control = Control(id);
  return control && HasStyle(control, WS_VISIBLE);
}

void Win32DialogWindow::Focus(int id) {
  // Through the dialog manager, so the default button follows the focus.
  if (HWND control = Control(id)) SendMessageW(m_hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

Rect Win32DialogWindow::ControlRect(int id) const {
  HWND control = Control(id);
  return control ? RectInParent(control) : Rect{};
}

void Win32DialogWindow::MoveControl(int id, const Rect& rect) {
  if (HWND control = Control(id)) ::MoveWindow(control, rect.x, rect.y, rect.width, rect.height, TRUE);
}

void Win32DialogWindow::SetChecked(int id, bool checked) {
  SendToControl(id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0, 0);
}

bool Win32DialogWindow::IsChecked(int id) const {
  return SendToControl(id, BM_GETCHECK, 0, 0, BST_UNCHECKED) != BST_UNCHECKED;
}

void Win32DialogWindow::ClearList(int id) { SendToControl(id, CB_RESETCONTENT, 0, 0, 0); }

// The tip is not shown: a drop-down list's entries have no windows of
// their own for a tooltip to attach to, and on Windows the port's device
// name is its COMn text already.
void Win32DialogWindow::AddListItem(int id, const std::string& text, int data, const std::string& /*tip*/) {
  const std::wstring wide = Widen(text);
  const LRESULT index = SendToControl(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()), CB_ERR);
  if (index < 0) return;
  SendToControl(id, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data), 0);
}

int Win32DialogWindow::ListCount(int id) const {
  const LRESULT count = SendToControl(id, CB_GETCOUNT, 0, 0, 0);
  return count < 0 ? 0 : static_cast<int>(count);
}

void Win32DialogWindow::SelectListItem(int id, int index) {
  // Reports nothing: CB_SETCURSEL sends no CBN_SELCHANGE.
  SendToControl(id, CB_SETCURSEL, static_cast<WPARAM>(index), 0, 0);
}

int Win32DialogWindow::SelectedListItem(int id) const {
  const LRESULT index = SendToControl(id, CB_GETCURSEL, 0, 0, CB_ERR);
  return index < 0 ? -1 : static_cast<int>(index);
}

int Win32DialogWindow::ListItemData(int id, int index) const {
  // CB_GETITEMDATA's error value is a valid number too: check the index.
  if (index < 0 || index >= ListCount(id)) return 0;
  return static_cast<int>(SendToControl(id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0, 0));
}

void Win32DialogWindow::SetProgressRange(int id, int lower, int upper) {
  SendToControl(id, PBM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper), 0);
}

void Win32DialogWindow::SetProgressPos(int id, int position) {
  SendToControl(id, PBM_SETPOS, static_cast<WPARAM>(position), 0, 0);
}

int Win32DialogWindow::ProgressPos(int id) const { return static_cast<int>(SendToControl(id, PBM_GETPOS, 0, 0, 0)); }

bool Win32DialogWindow::InsertTab(int id, int index, const std::string& text) {
  std::wstring wide = Widen(text);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = wide.data();
  return SendToControl(id, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item), -1) >= 0;
}

int Win32DialogWindow::SelectedTab(int id) const {
  const LRESULT index = SendToControl(id, TCM_GETCURSEL, 0, 0, -1);
  return index < 0 ? -1 : static_cast<int>(index);
}

void Win32DialogWindow::SelectTab(int id, int index) {
  // Reports nothing: TCM_SETCURSEL sends no TCN_SELCHANGE.
  SendToControl(id, TCM_SETCURSEL, static_cast<WPARAM>(index), 0, 0);
}

Rect Win32DialogWindow::AdjustTabRect(int id, bool larger, const Rect& rect) const {
  HWND control = Control(id);
  if (!control) return {};
  RECT adjusted = ToRECT(rect);
  TabCtrl_AdjustRect(control, larger, &adjusted);
  return ToRect(adjusted);
}

}  // namespace ui::win32
