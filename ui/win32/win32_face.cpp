/*
 * Carries out the program's window requests with Win32 calls. Windows made by CreateDialogWindow
 * come back to the other methods as DialogWindow pointers, and HandleOf turns them into the
 * handles that serve as parent or owner. RunModal shows one and handles messages until it is gone,
 * with the pump hook set meanwhile. The message box and file dialog don't open once termination is
 * requested, and a SystemDialogStop cancels them if the request comes later.
 */
#include "ui/win32/win32_face.h"

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include "platform/message_pump.h"
#include "platform/termination.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/busy_cursor_state.h"
#include "ui/win32/current_folder_keeper.h"
#include "ui/win32/dialog_window_win32.h"
#include "ui/win32/message_loop.h"
#include "ui/win32/system_dialog_stop.h"
#include "ui/win32/visible_desktop.h"

namespace ui::win32 {

using platform::win32::Narrow;
using platform::win32::Widen;

namespace {

// Long paths fit; the dialog says so when one does not.
constexpr std::size_t kPathCapacity = 32768;

// Null, or a window of another class, gives null, so the new dialog or box simply has no owner.
HWND HandleOf(DialogWindow* window) {
  auto* ours = dynamic_cast<Win32DialogWindow*>(window);
  return ours ? ours->Handle() : nullptr;
}

// Boxes and the file dialog belong to the top-level window around `window`.
HWND TopLevelOf(DialogWindow* window) {
  HWND hwnd = HandleOf(window);
  return hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
}

// The pump is ours while a main window runs.
class PumpHookInstalled {
 public:
  PumpHookInstalled() { platform::SetPumpHook(&PumpMessagesUntil); }
  // Clears the hook rather than restoring an earlier one, so these objects must not nest.
  ~PumpHookInstalled() { platform::SetPumpHook({}); }
  PumpHookInstalled(const PumpHookInstalled&) = delete;
  PumpHookInstalled& operator=(const PumpHookInstalled&) = delete;
};

}  // namespace

Win32Face::Win32Face() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
}

std::unique_ptr<DialogWindow> Win32Face::CreateDialogWindow(int templateNumber, WindowKind kind,
                                                            DialogWindow* parent, DialogHandler& handler) {
  auto window = std::make_unique<Win32DialogWindow>(templateNumber, kind, HandleOf(parent), handler);
  // A missing handle is how the constructor's failure shows; the object is deleted here.
  if (!window->Handle()) return nullptr;
  return window;
}

void Win32Face::RunModal(DialogWindow& window) {
  auto* main = dynamic_cast<Win32DialogWindow*>(&window);
  if (!main || !main->Handle()) return;
  const HWND hwnd = main->Handle();
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  // The keyboard starts on the first control that takes it, pages included.
  if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE)) {
    // Unlike a bare SetFocus, this message also keeps the dialog's default button in step.
    SendMessageW(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
  }
  PumpHookInstalled pump;
  RunMessagesUntilGone(*main);
}

void Win32Face::ShowMessageBox(DialogWindow* owner, const std::string& text, MessageIcon icon) {
  // The program is on its way out: no one is there to confirm a box.
  if (platform::TerminationRequested()) return;
  const UINT style = MB_OK | (icon == MessageIcon::Exclamation ? MB_ICONEXCLAMATION : 0);
  // Must exist before the box opens, since its hook sees only later activations; a request
  // arriving after the check above is caught there.
  SystemDialogStop stop;
  MessageBoxW(TopLevelOf(owner), Widen(text).c_str(), Widen(ApplicationName()).c_str(), style);
}

std::optional<std::string> Win32Face::ChooseUpdateFile(DialogWindow* owner) {
  if (platform::TerminationRequested()) return std::nullopt;
  std::wstring path(kPathCapacity, L'\0');
  // The name field starts with the pattern, as the list does.
  lstrcpyW(path.data(), L"*.enc");
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = TopLevelOf(owner);
  // Label and pattern each end in a null; the literal's own terminator is the second one that
  // closes the list.
  dialog.lpstrFilter = L"Encrypted Update (*.enc)\0*.enc\0";
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrDefExt = L"enc";
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  SystemDialogStop stop;
  CurrentFolderKeeper folder;
  // Cancelling, a dialog error and a stop request during the dialog all count as no choice.
  if (!GetOpenFileNameW(&dialog) || platform::TerminationRequested()) return std::nullopt;
  // Through c_str() the text ends at the first null, not at the buffer's full 32768 characters.
  return Narrow(path.c_str());
}

void Win32Face::OpenAddress(const std::string& address) {
  ShellExecuteW(nullptr, L"open", Widen(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Win32Face::SetBusyCursor(bool busy) { SetBusyCursorState(busy); }

bool CanOpenWindows() {
  if (!WindowStationIsVisible()) return false;
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

std::string ApplicationName() {
  std::wstring path(kPathCapacity, L'\0');
  // The call returns the length written, so this trims the buffer; failure returns 0 and yields an
  // empty name.
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  const std::size_t slash = path.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind(L'.');
  // Only the last extension goes: "tool.v2.exe" gives "tool.v2", while ".exe" stays whole because
  // its dot is at 0.
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return Narrow(name);
}

}  // namespace ui::win32
