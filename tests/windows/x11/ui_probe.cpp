// Prints what the desktop shows of the visible top-level windows of other
// processes and of their controls, one line each, so that a test driving a
// program through the X server can read texts and enabled states, which the
// X server does not know:
//
//   top 0x10062 enabled owner=0x10020 at 0,0 331x160 "Start Update"
//   control 0x10062 2 Button enabled visible at 243,115 75x23 "Cancel"
//
// (the window's handle, the top-level window's for a control; the control's
// number; the rectangle in screen pixels, which under Wine are the X
// server's).
// Texts are UTF-8 with line feeds written as \n. Reading only: the probe
// sends WM_GETTEXT and nothing that would change a window.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr UINT kAnswerTimeoutMs = 2000;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// The window's text as its own process answers it; a hung window answers
// nothing within the timeout and reads as "".
std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), LPARAM(text.data()), SMTO_ABORTIFHUNG, kAnswerTimeoutMs,
                           &copied)) {
    return {};
  }
  text.resize(copied);
  std::string escaped;
  for (char c : Utf8(text)) {
    if (c == '\n') escaped += "\\n";
    else if (c == '\r') escaped += "\\r";
    else if (c == '"' || c == '\\') escaped += std::string("\\") + c;
    else escaped += c;
  }
  return escaped;
}

std::string ClassOf(HWND window) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  return Utf8(name);
}

unsigned long long Handle(HWND window) { return reinterpret_cast<ULONG_PTR>(window); }

const char* Enabled(HWND window) { return IsWindowEnabled(window) ? "enabled" : "disabled"; }

std::string Rectangle(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  char text[64];
  std::snprintf(text, sizeof text, "at %ld,%ld %ldx%ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return text;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM top) {
  std::printf("control %#llx %d %s %s %s %s \"%s\"\n", Handle(reinterpret_cast<HWND>(top)), GetDlgCtrlID(control),
              ClassOf(control).c_str(), Enabled(control), IsWindowVisible(control) ? "visible" : "hidden",
              Rectangle(control).c_str(), TextOf(control).c_str());
  return TRUE;
}

BOOL CALLBACK PrintTopLevel(HWND window, LPARAM) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  std::printf("top %#llx %s owner=%#llx %s \"%s\"\n", Handle(window), Enabled(window),
              Handle(GetWindow(window, GW_OWNER)), Rectangle(window).c_str(), TextOf(window).c_str());
  // Every descendant: the pages' controls sit inside the page windows.
  EnumChildWindows(window, PrintControl, reinterpret_cast<LPARAM>(window));
  return TRUE;
}

}  // namespace

int main() {
  // Lines end in \n alone, for the shell scripts that read them.
  _setmode(_fileno(stdout), _O_BINARY);
  if (!EnumWindows(PrintTopLevel, 0)) {
    std::fprintf(stderr, "ui_probe: the desktop's windows cannot be listed (error %lu)\n", GetLastError());
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
