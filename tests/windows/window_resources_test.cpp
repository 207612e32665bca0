// The window's resources as Windows reads them: each dialog template holds
// the styles, font and controls the layout files name, and Windows creates
// it hidden with every control of the right class in the right place; the
// icon, the picture, the manifest and the version load. Style bits are read
// from the template itself, since some controls change their own (a combo
// box hands its scroll bar to its list, which hides it while empty).
// Places are compared in dialog units mapped by the dialog itself, so the
// test holds whichever font the system substitutes.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kIcon = 142;
constexpr int kBitmap = 146;

struct ControlFact {
  int id;  // -1: a control without a number
  const wchar_t* className;
  DWORD typeMask;  // the bits that hold the control's type
  DWORD type;      // their value
  DWORD flags;     // further bits that must be set
  bool visible;
  bool tabStop;
  RECT units;  // x, y, width, height in dialog units
};

constexpr DWORD kButtonType = BS_TYPEMASK;
constexpr DWORD kStaticType = SS_TYPEMASK;
constexpr DWORD kComboType = 0x3;  // CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST

// The controls of the serial port page in template order, which is also the
// order Windows keeps them in.
const std::vector<ControlFact> kComPage = {
    {1014, L"ComboBox", kComboType, CBS_DROPDOWNLIST, WS_VSCROLL, true, true, {90, 24, 84, 62}},
    {1015, L"ComboBox", kComboType, CBS_DROPDOWNLIST, WS_VSCROLL, true, true, {90, 36, 84, 106}},
    {1016, L"ComboBox", kComboType, CBS_DROPDOWNLIST, WS_VSCROLL, false, true, {246, 24, 72, 62}},
    {1002, L"Button", kButtonType, BS_PUSHBUTTON, 0, true, true, {252, 38, 66, 12}},
    {1003, L"Edit", 0, 0, ES_AUTOHSCROLL | WS_BORDER, true, true, {18, 78, 252, 14}},
    {1004, L"Button", kButtonType, BS_PUSHBUTTON, 0, true, true, {276, 79, 44, 12}},
    {1006, L"Button", kButtonType, BS_PUSHBUTTON, 0, true, true, {276, 130, 44, 12}},
    {1008, L"Button", kButtonType, BS_GROUPBOX, 0, true, false, {6, 12, 318, 42}},
    {-1, L"Static", kStaticType, SS_LEFTNOWORDWRAP, 0, true, false, {30, 26, 34, 8}},
    {1009, L"Button", kButtonType, BS_GROUPBOX, 0, true, false, {6, 66, 318, 36}},
    {1010, L"Button", kButtonType, BS_GROUPBOX, 0, true, false, {6, 117, 318, 36}},
    {1005, L"msctls_progress32", 0, 0, WS_BORDER, true, false, {18, 129, 252, 14}},
    {1007, L"Button", kButtonType, BS_AUTOCHECKBOX, 0, false, true, {1, 159, 37, 10}},
    {1012, L"Static", kStaticType, SS_RIGHT, 0, true, false, {204, 162, 128, 8}},
    {1011, L"Static", kStaticType, SS_RIGHT, 0, true, false, {204, 154, 128, 8}},
    {-1, L"Static", kStaticType, SS_LEFTNOWORDWRAP, 0, true, false, {30, 38, 20, 8}},
    {-1, L"Static", kStaticType, SS_LEFTNOWORDWRAP, 0, false, false, {198, 26, 41, 8}},
};

struct DialogFact {
  int number;
  bool child;  // a page, created inside the main window
  SIZE units;
  const wchar_t* caption;
  DWORD style;     // must be set in the template
  DWORD notStyle;  // must be clear in the template
  DWORD exStyle;   // must be set once created
  const wchar_t* fontFace;
  std::vector<ControlFact> controls;
};

// A dialog the system shows only when the program says so, of a fixed size.
constexpr DWORD kTopLevelNever = WS_VISIBLE | WS_CHILD | WS_MAXIMIZEBOX | WS_THICKFRAME | DS_CENTER;
constexpr DWORD kPageNever = WS_VISIBLE | WS_POPUP | WS_CAPTION | WS_BORDER | WS_SYSMENU | DS_FIXEDSYS;

std::vector<DialogFact> Dialogs() {
  return {
      {102, false, {351, 198}, L"Veltrona",
       WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SHELLFONT | WS_CLIPSIBLINGS,
       kTopLevelNever, WS_EX_APPWINDOW | WS_EX_DLGMODALFRAME, L"MS Shell Dlg",
       // The pages are the tab control's siblings, above it: it must not
       // paint over them.
       {{1000, L"SysTabControl32", 0, 0, WS_CLIPSIBLINGS, true, false, {7, 7, 337, 184}}}},
      {104, true, {332, 170}, L"", WS_CHILD | DS_CONTROL | DS_SETFONT, kPageNever, WS_EX_CONTROLPARENT,
       L"MS Sans Serif", kComPage},
      {108, true, {332, 170}, L"", WS_CHILD | DS_CONTROL | DS_SETFONT, kPageNever, WS_EX_CONTROLPARENT,
       L"MS Sans Serif",
       {{-1, L"Button", kButtonType, BS_GROUPBOX, 0, true, false, {12, 12, 102, 48}},
        {1008, L"Static", kStaticType, SS_CENTER, 0, true, false, {24, 30, 84, 18}},
        {1009, L"Static", kStaticType, SS_LEFTNOWORDWRAP, SS_NOTIFY, true, false, {258, 156, 69, 8}},
        {1010, L"Static", kStaticType, SS_LEFTNOWORDWRAP, SS_NOTIFY, true, false, {258, 146, 69, 8}},
        {1012, L"Static", kStaticType, SS_BITMAP, 0, true, false, {120, 18, 200, 39}}}},
      {130, false, {219, 83}, L"State Message", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT,
       kTopLevelNever | WS_MINIMIZEBOX, WS_EX_DLGMODALFRAME, L"MS Shell Dlg",
       {{IDCANCEL, L"Button", kButtonType, BS_PUSHBUTTON, 0, true, true, {162, 62, 50, 14}},
        {1008, L"Static", kStaticType, SS_CENTER, 0, true, false, {7, 7, 205, 51}}}},
  };
}

// A dialog as its DIALOGEX template stores it.
struct TemplateItem {
  DWORD style = 0;
  int id = 0;
  RECT units{};
  std::wstring className;
};
struct Template {
  DWORD style = 0;
  SIZE units{};
  std::wstring caption;
  int points = 0;
  std::wstring fontFace;
  std::vector<TemplateItem> items;
};

// Reads the DIALOGEX layout: a header, then each item on a 4-byte boundary.
class TemplateReader {
 public:
  explicit TemplateReader(const BYTE* data) : m_start(data), m_at(data) {}
  WORD Word() { WORD v; memcpy(&v, m_at, 2); m_at += 2; return v; }
  DWORD Dword() { DWORD v; memcpy(&v, m_at, 4); m_at += 4; return v; }
  short Short() { return static_cast<short>(Word()); }
  void Align() { while ((m_at - m_start) % 4) ++m_at; }
  // A string, or a number where the template names a resource or a
  // predefined class by number.
  std::wstring StringOrNumber() {
    WORD first = Word();
    if (first == 0xFFFF) return L"#" + std::to_wstring(Word());
    std::wstring s;
    for (WORD c = first; c; c = Word()) s.push_back(static_cast<wchar_t>(c));
    return s;
  }

 private:
  const BYTE* m_start;
  const BYTE* m_at;
};

std::wstring PredefinedClass(const std::wstring& name) {
  if (name == L"#128") return L"Button";
  if (name == L"#129") return L"Edit";
  if (name == L"#130") return L"Static";
  if (name == L"#133") return L"ComboBox";
  return name;
}

std::optional<Template> ReadTemplate(int number) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(number), MAKEINTRESOURCEW(5));  // RT_DIALOG
  if (!found) return std::nullopt;
  TemplateReader r(static_cast<const BYTE*>(LockResource(LoadResource(self, found))));
  if (r.Word() != 1 || r.Word() != 0xFFFF) return std::nullopt;  // not DIALOGEX
  Template t;
  r.Dword();  // help id
  r.Dword();  // extended style
  t.style = r.Dword();
  const WORD count = r.Word();
  r.Short();
  r.Short();
  t.units.cx = r.Short();
  t.units.cy = r.Short();
  r.StringOrNumber();  // menu
  r.StringOrNumber();  // window class
  t.caption = r.StringOrNumber();
  if (t.style & DS_SETFONT) {
    t.points = r.Word();
    r.Word();  // weight
    r.Word();  // italic, character set
    t.fontFace = r.StringOrNumber();
  }
  for (WORD i = 0; i < count; ++i) {
    r.Align();
    TemplateItem item;
    r.Dword();  // help id
    r.Dword();  // extended style
    item.style = r.Dword();
    item.units.left = r.Short();
    item.units.top = r.Short();
    item.units.right = r.Short();
    item.units.bottom = r.Short();
    item.id = static_cast<int>(r.Dword());
    item.className = PredefinedClass(r.StringOrNumber());
    r.StringOrNumber();  // text
    const WORD extra = r.Word();
    for (WORD b = 0; b < extra; b += 2) r.Word();
    t.items.push_back(item);
  }
  return t;
}

INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Dialog units to pixels as the dialog manager places a control: position
// and size each converted on their own.
RECT ToPixels(HWND dialog, RECT units) {
  RECT r = units;
  MapDialogRect(dialog, &r);
  return r;
}

// A control's place (x, y, width, height) in its dialog's client pixels.
RECT PlaceOf(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

bool SameName(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

class WindowResources : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
  }

  void TearDown() override {
    for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) DestroyWindow(*it);
  }

  HWND Create(int number, HWND parent) {
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(number), parent,
                                     QuietDialogProc, 0);
    if (dialog) m_created.push_back(dialog);
    return dialog;
  }

  std::vector<HWND> m_created;
};

void ExpectTemplateItem(const TemplateItem& item, const ControlFact& fact) {
  EXPECT_EQ(item.id, fact.id);
  EXPECT_TRUE(SameName(item.className, fact.className)) << "class " << item.className.c_str();
  EXPECT_EQ(item.style & fact.typeMask, fact.type) << std::hex << "style " << item.style;
  EXPECT_EQ(item.style & fact.flags, fact.flags) << std::hex << "style " << item.style;
  EXPECT_TRUE(item.style & WS_CHILD);
  EXPECT_EQ((item.style & WS_VISIBLE) != 0, fact.visible);
  EXPECT_EQ((item.style & WS_TABSTOP) != 0, fact.tabStop);
  if (fact.typeMask == kComboType) {
    EXPECT_EQ(item.style & CBS_SORT, 0u) << "a sorted list";
  }
  EXPECT_EQ(item.units.left, fact.units.left);
  EXPECT_EQ(item.units.top, fact.units.top);
  EXPECT_EQ(item.units.right, fact.units.right);
  EXPECT_EQ(item.units.bottom, fact.units.bottom);
}

void ExpectCreatedControl(HWND dialog, HWND control, const ControlFact& fact) {
  EXPECT_EQ(GetDlgCtrlID(control), fact.id);
  EXPECT_TRUE(SameName(ClassOf(control), fact.className)) << "class " << ClassOf(control).c_str();
  EXPECT_EQ((GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0, fact.visible);

  const RECT place = PlaceOf(control);
  const RECT expected = ToPixels(dialog, fact.units);
  EXPECT_EQ(place.left, expected.left);
  EXPECT_EQ(place.top, expected.top);
  if (fact.typeMask == kComboType) {
    // A closed list is one line high; the template's height (checked in
    // the template) is for the list that drops down, which Windows and
    // Wine measure differently, so here it only has to drop below the box.
    RECT dropped{};
    SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(place.right, expected.right);
    EXPECT_LT(place.bottom, expected.bottom);
    EXPECT_GT(dropped.bottom - dropped.top, place.bottom);
  } else if (fact.typeMask == kStaticType && fact.type == SS_BITMAP) {
    // A picture control takes the size of its picture.
    HANDLE picture = reinterpret_cast<HANDLE>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(picture, nullptr) << "no picture in the picture control";
    BITMAP bitmap{};
    GetObjectW(picture, sizeof(bitmap), &bitmap);
    EXPECT_EQ(place.right, bitmap.bmWidth);
    EXPECT_EQ(place.bottom, bitmap.bmHeight);
  } else {
    EXPECT_EQ(place.right, expected.right);
    EXPECT_EQ(place.bottom, expected.bottom);
  }
}

TEST_F(WindowResources, EachTemplateHasItsStylesSizeFontAndControls) {
  for (const DialogFact& fact : Dialogs()) {
    SCOPED_TRACE(testing::Message() << "dialog " << fact.number);
    std::optional<Template> t = ReadTemplate(fact.number);
    ASSERT_TRUE(t) << "no DIALOGEX resource";
    EXPECT_EQ(t->style & fact.style, fact.style) << std::hex << "style " << t->style;
    EXPECT_EQ(t->style & fact.notStyle, 0u) << std::hex << "style " << t->style;
    EXPECT_EQ(t->units.cx, fact.units.cx);
    EXPECT_EQ(t->units.cy, fact.units.cy);
    EXPECT_EQ(t->caption, fact.caption);
    EXPECT_EQ(t->points, 8);
    EXPECT_EQ(t->fontFace, fact.fontFace);
    ASSERT_EQ(t->items.size(), fact.controls.size());
    for (size_t i = 0; i < t->items.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "control " << i << " (id " << fact.controls[i].id << ")");
      ExpectTemplateItem(t->items[i], fact.controls[i]);
    }
  }
}

TEST_F(WindowResources, EachDialogIsCreatedHiddenWithItsControlsInPlace) {
  HWND main = Create(102, nullptr);
  ASSERT_NE(main, nullptr) << "error " << GetLastError();
  for (const DialogFact& fact : Dialogs()) {
    SCOPED_TRACE(testing::Message() << "dialog " << fact.number);
    // The main window comes first, before any page is created inside it.
    HWND dialog = fact.number == 102 ? main : Create(fact.number, fact.child ? main : nullptr);
    ASSERT_NE(dialog, nullptr) << "error " << GetLastError();
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(GetParent(dialog) != nullptr, fact.child);
    const DWORD exStyle = GetWindowLongW(dialog, GWL_EXSTYLE);
    EXPECT_EQ(exStyle & fact.exStyle, fact.exStyle) << std::hex << "extended style " << exStyle;
    EXPECT_EQ(TextOf(dialog), fact.caption);

    RECT client{};
    GetClientRect(dialog, &client);
    const RECT size = ToPixels(dialog, {0, 0, fact.units.cx, fact.units.cy});
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    // The template's font at its size: 8 points are 8/72 inch.
    LOGFONTW font{};
    HFONT handle = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(handle, nullptr);
    GetObjectW(handle, sizeof(font), &font);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(font.lfHeight, -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);

    std::vector<HWND> children;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    ASSERT_EQ(children.size(), fact.controls.size());
    for (size_t i = 0; i < children.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "control " << i << " (id " << fact.controls[i].id << ")");
      ExpectCreatedControl(dialog, children[i], fact.controls[i]);
    }
  }
}

TEST_F(WindowResources, TextsComeFromTheTemplates) {
  HWND main = Create(102, nullptr);
  ASSERT_NE(main, nullptr);
  HWND page = Create(104, main);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(TextOf(GetDlgItem(page, 1002)), L"Search new port");
  EXPECT_EQ(TextOf(GetDlgItem(page, 1008)), L"1. Select serial port for update");
  EXPECT_EQ(TextOf(GetDlgItem(page, 1011)), L"BootLoader version");
  HWND message = Create(130, nullptr);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(TextOf(GetDlgItem(message, IDCANCEL)), L"Cancel");
  EXPECT_EQ(TextOf(GetDlgItem(message, 1008)), L"Statisch");
}

TEST_F(WindowResources, IconAndPictureLoadAtTheirSizes) {
  HINSTANCE self = GetModuleHandleW(nullptr);
  HICON icon = static_cast<HICON>(LoadImageW(self, MAKEINTRESOURCEW(kIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  ASSERT_NE(icon, nullptr) << "error " << GetLastError();
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP colour{};
  GetObjectW(info.hbmColor, sizeof(colour), &colour);
  EXPECT_EQ(colour.bmWidth, 32);
  EXPECT_EQ(colour.bmHeight, 32);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);

  // The picture, and its renderings for 150 % and 200 %.
  const struct {
    const wchar_t* name;
    int width, height;
  } pictures[] = {{MAKEINTRESOURCEW(kBitmap), 300, 63}, {L"PICTURE146_150", 450, 95}, {L"PICTURE146_200", 600, 126}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.width);
    HBITMAP picture = static_cast<HBITMAP>(LoadImageW(self, p.name, IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(picture, nullptr) << "error " << GetLastError();
    BITMAP bitmap{};
    GetObjectW(picture, sizeof(bitmap), &bitmap);
    EXPECT_EQ(bitmap.bmWidth, p.width);
    EXPECT_EQ(bitmap.bmHeight, p.height);
    DeleteObject(picture);
  }
}

std::string ResourceText(const wchar_t* type, int id) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(id), type);
  if (!found) return {};
  const char* data = static_cast<const char*>(LockResource(LoadResource(self, found)));
  return std::string(data, SizeofResource(self, found));
}

TEST_F(WindowResources, ManifestAsksForCommonControls6AndCarriesTheVersion) {
  const std::string manifest = ResourceText(MAKEINTRESOURCEW(24), 1);  // RT_MANIFEST
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
  EXPECT_NE(manifest.find("name=\"Veltrona.Veltrona\" version=\"" VELTRONA_VERSION "\""), std::string::npos);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  // No console window from Explorer where the system knows how (see the
  // console's own start-up for older systems).
  EXPECT_NE(manifest.find(">detached</consoleAllocationPolicy>"), std::string::npos);
  // The windows scale themselves to each screen instead of being stretched
  // and blurred by the system. (Wine 8 treats every program as per-monitor
  // aware, so only the declaration can be checked here.)
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
}

TEST_F(WindowResources, VersionResourceCarriesTheProgramVersion) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, data.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  unsigned a = 0, b = 0, c = 0, d = 0;
  ASSERT_EQ(sscanf(VELTRONA_VERSION, "%u.%u.%u.%u", &a, &b, &c, &d), 4);
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(b, a));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(d, c));
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(b, a));
  EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(d, c));
}

}  // namespace
