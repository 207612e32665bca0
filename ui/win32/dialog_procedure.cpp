// How a window of ours comes and goes, and how the dialog manager's
// messages become the handler's notices.
#include "ui/win32/dialog_window_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>

#include "platform/win32/termination_event.h"
#include "ui/win32/busy_cursor_state.h"
#include "ui/win32/dialog_resource.h"
#include "ui/win32/screen_scale.h"

namespace ui::win32 {
namespace {

constexpr int kProgramIcon = 142;
// Posted to a window of ours once the dialog manager has scaled it to a new
// resolution, so the logic sees the window as the system left it.
constexpr UINT kScaleChangedMessage = WM_APP + 1;

bool IsClass(HWND control, const wchar_t* name) {
  wchar_t found[32] = {};
  GetClassNameW(control, found, 32);
  return lstrcmpiW(found, name) == 0;
}

// Only what the user does counts: a pick in a list, a change of an edit
// field's text (also one made by code, as the logic expects), a click on a
// button, a check box or a label that reports clicks (STN_CLICKED is
// BN_CLICKED's number).
std::optional<Notice> NoticeFor(HWND control, int code) {
  if (IsClass(control, WC_COMBOBOXW)) {
    return code == CBN_SELCHANGE ? std::optional(Notice::SelectionChanged) : std::nullopt;
  }
  if (IsClass(control, WC_EDITW)) return code == EN_CHANGE ? std::optional(Notice::Edited) : std::nullopt;
  if (code == BN_CLICKED) return Notice::Clicked;
  return std::nullopt;
}

}  // namespace

Win32DialogWindow::Win32DialogWindow(int templateNumber, WindowKind kind, HWND parent, DialogHandler& handler)
    : m_kind(kind), m_templateNumber(templateNumber), m_handler(handler) {
  std::vector<DWORD> resource = LoadDialogTemplate(templateNumber, kind);
  if (resource.empty()) return;
  m_pictures = PictureControls(resource);
  // A message is owned by the top-level window of the one it belongs to:
  // the system keeps it above that window, and disabling that window
  // leaves it alone.
  HWND parentOrOwner = nullptr;
  if (kind == WindowKind::Page) parentOrOwner = parent;
  if (kind == WindowKind::Message && parent) parentOrOwner = GetAncestor(parent, GA_ROOT);
  if (kind == WindowKind::Page && !parent) return;
  // WM_INITDIALOG, inside this call, takes the window in (OnCreated).
  CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(resource.data()),
                             parentOrOwner, &Win32DialogWindow::DialogProc, reinterpret_cast<LPARAM>(this));
}

Win32DialogWindow::~Win32DialogWindow() {
  if (!m_hwnd) return;
  HWND hwnd = m_hwnd;
  // The window's last messages no longer reach this object.
  OnGone();
  DestroyWindow(hwnd);
}

Win32DialogWindow* Win32DialogWindow::FromHandle(HWND hwnd) {
  // Ours are the dialogs our procedure runs, and they keep their object in
  // DWLP_USER. Other dialogs (boxes, the file dialog) use it for their own
  // ends; other windows have no such field.
  if (!hwnd || GetClassLongPtrW(hwnd, GCW_ATOM) != reinterpret_cast<ULONG_PTR>(WC_DIALOG)) return nullptr;
  if (GetWindowLongPtrW(hwnd, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&DialogProc)) return nullptr;
  return reinterpret_cast<Win32DialogWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
}

void Win32DialogWindow::OnCreated(HWND hwnd) {
  m_hwnd = hwnd;
  SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
  if (m_kind == WindowKind::Page) {
    // Found by its template number, as controls are found by theirs; above
    // the tab control it lies on.
    SetWindowLongPtrW(hwnd, GWLP_ID, m_templateNumber);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ApplyScale();
}

void Win32DialogWindow::OnGone() {
  SetWindowLongPtrW(m_hwnd, DWLP_USER, 0);
  m_hwnd = nullptr;
  ReleaseScaledImages();
}

void Win32DialogWindow::ApplyScale() {
  const UINT dpi = WindowDpi(m_hwnd);
  std::vector<HBITMAP> shown;
  for (const PictureControl& picture : m_pictures) {
    HWND control = GetDlgItem(m_hwnd, picture.id);
    HBITMAP bitmap = control ? LoadPictureForDpi(picture.bitmap, dpi) : nullptr;
    if (!bitmap) continue;
    // The control takes the picture's size; its corner stays. What it
    // hands back is ours to delete: the one it loaded from the template, a
    // copy it made of ours, or ours (deleted with the rest below).
    auto previous = reinterpret_cast<HBITMAP>(
        SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    if (previous && std::find(m_pictureBitmaps.begin(), m_pictureBitmaps.end(), previous) == m_pictureBitmaps.end()) {
      DeleteObject(previous);
    }
    shown.push_back(bitmap);
  }
  HICON icon = nullptr;
  HICON small = nullptr;
  if (m_kind == WindowKind::Main) {
    icon = LoadIconForDpi(kProgramIcon, SM_CXICON, dpi);
    small = LoadIconForDpi(kProgramIcon, SM_CXSMICON, dpi);
    if (icon) SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    if (small) SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
  // What was shown before is no longer in any control's or window's hands.
  ReleaseScaledImages();
  m_pictureBitmaps = std::move(shown);
  m_icon = icon;
  m_smallIcon = small;
}

void Win32DialogWindow::ReleaseScaledImages() {
  for (HBITMAP bitmap : m_pictureBitmaps) DeleteObject(bitmap);
  m_pictureBitmaps.clear();
  if (m_icon) DestroyIcon(m_icon);
  if (m_smallIcon) DestroyIcon(m_smallIcon);
  m_icon = m_smallIcon = nullptr;
}

INT_PTR CALLBACK Win32DialogWindow::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* window = reinterpret_cast<Win32DialogWindow*>(lParam);
    window->OnCreated(hwnd);
    window->m_handler.OnInitDialog();
    // No focus yet: the window is hidden, and focusing a control of a
    // hidden window would activate it. Showing it gives the focus.
    return FALSE;
  }
  auto* window = reinterpret_cast<Win32DialogWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (!window) return FALSE;
  if (message == WM_NCDESTROY) {
    window->OnGone();
    return FALSE;
  }
  return window->OnMessage(message, wParam, lParam);
}

INT_PTR Win32DialogWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Without a control behind it, it is Enter or Escape that no button
      // took: nothing the user pressed.
      if (lParam) DeliverCommand(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && header->code == static_cast<UINT>(TCN_SELCHANGE)) {
        if (Win32DialogWindow* holder = FromHandle(GetParent(header->hwndFrom))) {
          holder->m_handler.OnNotice(static_cast<int>(header->idFrom), Notice::SelectionChanged);
        }
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      // Handled here, or the dialog manager would turn it into IDCANCEL.
      if (m_handler.OnCloseRequest() && m_hwnd) DestroyWindow(m_hwnd);
      return TRUE;
    case WM_SETCURSOR:
      if (!BusyCursorState()) return FALSE;
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_QUERYDRAGICON: return reinterpret_cast<INT_PTR>(m_icon);
    case WM_DPICHANGED:
    case WM_DPICHANGED_AFTERPARENT:
      // The dialog manager scales a dialog of a per-monitor aware program
      // itself (size, controls, fonts) once this procedure leaves the
      // message to it; pictures, icons and the logic follow after that.
      PostMessageW(m_hwnd, kScaleChangedMessage, 0, 0);
      return FALSE;
    case kScaleChangedMessage:
      ApplyScale();
      m_handler.OnScaleChanged();
      return TRUE;
    case WM_ENDSESSION:
      // Logoff or shutdown: the main window winds down as on a closed
      // console, at once; the session's own window holds the session's end
      // until the port is closed and the log drained.
      if (wParam && m_kind == WindowKind::Main) platform::RequestSessionEndTermination();
      return FALSE;
    default: return FALSE;
  }
}

void Win32DialogWindow::DeliverCommand(HWND control, int id, int code) {
  // Enter on a focused button reaches the top-level dialog, not the page
  // that holds the button: the notice goes to the holder.
  Win32DialogWindow* holder = FromHandle(GetParent(control));
  if (!holder) return;
  if (std::optional<Notice> notice = NoticeFor(control, code)) holder->m_handler.OnNotice(id, *notice);
}

bool Win32DialogWindow::TakeShortcut(WPARAM virtualKey) {
  for (const auto& [key, command] : m_shortcuts) {
    if (key != virtualKey) continue;
    m_handler.OnNotice(command, Notice::Clicked);
    return true;
  }
  return false;
}

void Win32DialogWindow::AddShortcut(int commandId, char key) {
  const SHORT scan = VkKeyScanW(static_cast<wchar_t>(static_cast<unsigned char>(key)));
  if (scan == -1) return;
  m_shortcuts.emplace_back(static_cast<WPARAM>(LOBYTE(scan)), commandId);
}

}  // namespace ui::win32
