// Pictures and icons in the size of the screen's resolution. The calls of
// Windows 10 1607 (per-window resolution, metrics per resolution) are looked
// up at run time, so the program still starts on older systems.
#include "ui/win32/screen_scale.h"

#include <string>

namespace ui::win32 {
namespace {

constexpr UINT kBaseDpi = 96;

template <class Function>
Function User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

// The renderings of a picture, by scale in percent.
constexpr int kRenderings[] = {100, 150, 200};

HBITMAP LoadRendering(int number, int percent) {
  const HMODULE program = GetModuleHandleW(nullptr);
  const std::wstring name = L"PICTURE" + std::to_wstring(number) + L"_" + std::to_wstring(percent);
  const wchar_t* resource = percent == 100 ? MAKEINTRESOURCEW(number) : name.c_str();
  return static_cast<HBITMAP>(LoadImageW(program, resource, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// A copy of `source` in `width` x `height`, smoothed (HALFTONE), not
// picked pixel by pixel.
HBITMAP Scaled(HBITMAP source, int width, int height) {
  BITMAP from{};
  GetObjectW(source, sizeof from, &from);
  HDC screen = GetDC(nullptr);
  HDC in = CreateCompatibleDC(screen);
  HDC out = CreateCompatibleDC(screen);
  HBITMAP scaled = CreateCompatibleBitmap(screen, width, height);
  if (scaled) {
    HGDIOBJ oldIn = SelectObject(in, source);
    HGDIOBJ oldOut = SelectObject(out, scaled);
    SetStretchBltMode(out, HALFTONE);
    SetBrushOrgEx(out, 0, 0, nullptr);
    StretchBlt(out, 0, 0, width, height, in, 0, 0, from.bmWidth, from.bmHeight, SRCCOPY);
    SelectObject(in, oldIn);
    SelectObject(out, oldOut);
  }
  DeleteDC(in);
  DeleteDC(out);
  ReleaseDC(nullptr, screen);
  return scaled;
}

}  // namespace

UINT WindowDpi(HWND hwnd) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow && hwnd) {
    if (const UINT dpi = getDpiForWindow(hwnd)) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

HBITMAP LoadPictureForDpi(int number, UINT dpi) {
  const int wanted = MulDiv(static_cast<int>(dpi), 100, kBaseDpi);
  int chosen = kRenderings[0];
  for (int percent : kRenderings) {
    chosen = percent;
    if (percent >= wanted) break;
  }
  HBITMAP rendering = LoadRendering(number, chosen);
  if (!rendering && chosen != 100) rendering = LoadRendering(number, chosen = 100);
  if (!rendering || chosen == wanted) return rendering;
  BITMAP size{};
  GetObjectW(rendering, sizeof size, &size);
  HBITMAP scaled = Scaled(rendering, MulDiv(size.bmWidth, wanted, chosen), MulDiv(size.bmHeight, wanted, chosen));
  if (!scaled) return rendering;
  DeleteObject(rendering);
  return scaled;
}

HICON LoadIconForDpi(int number, int metric, UINT dpi) {
  using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
  static const auto forDpi = User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  // Before Windows 10 1607 the metrics are the system's resolution's, the
  // only one a program sees there.
  const int size = forDpi ? forDpi(metric, dpi) : GetSystemMetrics(metric);
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(number), IMAGE_ICON, size, size, 0));
}

}  // namespace ui::win32
