// The window on the Win32 face under Wine: the real main window, its pages
// and the state message, driven through window messages as the dialog
// manager delivers the user's input, against the Linux simulator mapped as
// COMn in the Wine prefix (tests/windows/gui/run-win32-window-test).
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "ui/property_com_port.h"
#include "ui/quorlen_dlg.h"
#include "ui/version_page.h"
#include "ui/win32/win32_face.h"
#include "window_actions.h"
#include "window_under_test.h"

namespace win32_window_test {
namespace {

using Page = CProperty_COM_port;
constexpr int kComPage = CProperty_COM_port::kTemplate;
constexpr int kVersionPage = C_Version::kTemplate;
constexpr int kCancel = 2;
constexpr int kMessageText = 1008;
// The message box's text is a static control numbered 0xFFFF.
constexpr int kBoxText = 0xFFFF;

std::vector<int> Numbers(const std::string& list) {
  std::vector<int> numbers;
  std::istringstream in(list);
  for (int n; in >> n;) numbers.push_back(n);
  return numbers;
}

// The port the simulator answers on, the ports where nothing answers, and
// the update file it expects, as the runner passes them.
int AnsweringPort() { return std::atoi(Environment("VELTRONA_TEST_PORT").c_str()); }
std::vector<int> SilentPorts() { return Numbers(Environment("VELTRONA_TEST_SILENT_PORTS")); }
std::string UpdateFile() { return Environment("VELTRONA_TEST_UPDATE_FILE"); }

bool ShownFlag(HWND window) { return window && (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE); }

RECT RectInMain(HWND main, HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Children of `parent`, topmost first.
std::vector<HWND> ZOrder(HWND parent) {
  std::vector<HWND> order;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) order.push_back(child);
  return order;
}

int IndexIn(const std::vector<HWND>& order, HWND window) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == window) return static_cast<int>(i);
  }
  return -1;
}

std::string ListText(HWND list, int index) {
  std::wstring text(static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXTLEN, index, 0)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()))));
  return platform::win32::Narrow(text);
}

// A user's tab pick: the control's selection moves and it notifies its
// parent (TCM_SETCURSEL alone notifies no one).
void PickTab(WindowUnderTest& window, int index) {
  HWND tab = GetDlgItem(window.Main(), CQuorlenDlg::kIdTabCtrl);
  SendMessageW(tab, TCM_SETCURSEL, index, 0);
  NMHDR header{tab, static_cast<UINT_PTR>(CQuorlenDlg::kIdTabCtrl), static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageW(window.Main(), WM_NOTIFY, CQuorlenDlg::kIdTabCtrl, reinterpret_cast<LPARAM>(&header));
}

void PostKey(HWND window, WPARAM key) {
  PostMessageW(window, WM_KEYDOWN, key, 1);
  if (key == VK_SPACE || key == VK_ESCAPE || key == VK_RETURN) PostMessageW(window, WM_CHAR, key == VK_SPACE ? L' ' : key, 1);
  PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

// Everything up to the state message, on `port`.
HWND StartUpdate(WindowUnderTest& window, int port) {
  PickPort(window, port);
  TypeFile(window, UpdateFile());
  PostClick(window, Page::kIdProgram);
  return window.WaitForActivation("Start Update");
}

std::vector<unsigned> RunnersPorts() {
  std::vector<unsigned> ports;
  if (AnsweringPort() > 0) ports.push_back(static_cast<unsigned>(AnsweringPort()));
  for (int port : SilentPorts()) ports.push_back(static_cast<unsigned>(port));
  return ports;
}

class Win32Window : public ::testing::Test {
 protected:
  WindowUnderTest window{RunnersPorts()};
};

class Win32WindowOnPorts : public Win32Window {
 protected:
  void SetUp() override {
    if (AnsweringPort() <= 0 || UpdateFile().empty()) {
      GTEST_SKIP() << "no simulator: run through tests/windows/gui/run-win32-window-test";
    }
  }
};

TEST_F(Win32Window, StartsOnTheComPortPageWithTheFileAndProgramDisabled) {
  HWND main = window.Main();
  ASSERT_TRUE(main);
  EXPECT_EQ(WindowText(main), "Veltrona");
  EXPECT_TRUE(SendMessageW(main, WM_GETICON, ICON_BIG, 0));
  EXPECT_TRUE(SendMessageW(main, WM_GETICON, ICON_SMALL, 0));

  HWND tab = GetDlgItem(main, CQuorlenDlg::kIdTabCtrl);
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  HWND com = window.Page(kComPage);
  HWND version = window.Page(kVersionPage);
  EXPECT_TRUE(ShownFlag(com) && Enabled(com));
  EXPECT_TRUE(!ShownFlag(version) && !Enabled(version));

  EXPECT_FALSE(Enabled(window.Control(kComPage, Page::kIdFile)));
  EXPECT_FALSE(Enabled(window.Control(kComPage, Page::kIdBrowse)));
  EXPECT_FALSE(Enabled(window.Control(kComPage, Page::kIdProgram)));
  EXPECT_FALSE(Enabled(window.Control(kComPage, Page::kIdProgress)));
  EXPECT_FALSE(ShownFlag(window.Control(kComPage, Page::kIdDebug)));
  EXPECT_EQ(WindowText(window.Control(kComPage, Page::kIdVersion)), "");
  EXPECT_EQ(WindowText(window.Control(kComPage, Page::kIdDevice)), "");

  HWND ports = window.Control(kComPage, Page::kIdPort);
  EXPECT_EQ(SendMessageW(ports, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(ListText(ports, 0), " - select port - ");
  EXPECT_EQ(SendMessageW(ports, CB_GETITEMDATA, 0, 0), 0);

  HWND bauds = window.Control(kComPage, Page::kIdBaud);
  EXPECT_EQ(SendMessageW(bauds, CB_GETCOUNT, 0, 0), 13);
  const int selected = static_cast<int>(SendMessageW(bauds, CB_GETCURSEL, 0, 0));
  EXPECT_EQ(ListText(bauds, selected), "38400");
  EXPECT_EQ(SendMessageW(bauds, CB_GETITEMDATA, selected, 0), 38400);
  EXPECT_EQ(ListText(bauds, 12), "921600");
}

TEST_F(Win32Window, TheTabControlFitsThePagesWhichLieAboveIt) {
  HWND main = window.Main();
  HWND tab = GetDlgItem(main, CQuorlenDlg::kIdTabCtrl);
  RECT display = RectInMain(main, tab);
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  for (int page : {kComPage, kVersionPage}) {
    SCOPED_TRACE(page);
    const RECT rect = RectInMain(main, window.Page(page));
    EXPECT_EQ(rect.left, display.left);
    EXPECT_EQ(rect.top, display.top);
    EXPECT_EQ(rect.right, display.right);
    EXPECT_EQ(rect.bottom, display.bottom);
    const std::vector<HWND> order = ZOrder(main);
    EXPECT_LT(IndexIn(order, window.Page(page)), IndexIn(order, tab)) << "the page lies under the tab control";
  }
}

// The tab control keeps the template's margin (its corner's distance from
// the window's) on the right and below: whatever font the system gives the
// pages, none of their controls is cut off.
void ExpectTheWindowHoldsTheTabControl(HWND main) {
  RECT client{};
  GetClientRect(main, &client);
  const RECT tab = RectInMain(main, GetDlgItem(main, CQuorlenDlg::kIdTabCtrl));
  EXPECT_LE(tab.right + tab.left, client.right) << "the window cuts the tab control off on the right";
  EXPECT_LE(tab.bottom + tab.top, client.bottom) << "the window cuts the tab control off below";
}

TEST_F(Win32Window, TheWindowHoldsTheTabControl) { ExpectTheWindowHoldsTheTabControl(window.Main()); }

// Moved to a screen of another resolution, the dialog manager scales the
// window and its controls, and each page by its own font; the tab control
// then fits the pages again and the window grows where the tab control no
// longer fits. Here the scaling is played by shrinking the window and
// growing the pages before the notification.
TEST_F(Win32Window, AChangeOfResolutionFitsTheWindowAgain) {
  HWND main = window.Main();
  RECT frame{};
  GetWindowRect(main, &frame);
  SendMessageW(main, WM_SETREDRAW, FALSE, 0);
  SetWindowPos(main, nullptr, 0, 0, (frame.right - frame.left) / 2, (frame.bottom - frame.top) / 2,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const int pages[] = {kComPage, kVersionPage};
  SIZE scaled[2]{};
  for (int i : {0, 1}) {
    const RECT rect = RectInMain(main, window.Page(pages[i]));
    scaled[i] = SIZE{(rect.right - rect.left) * 5 / 4, (rect.bottom - rect.top) * 5 / 4};
    SetWindowPos(window.Page(pages[i]), nullptr, 0, 0, scaled[i].cx, scaled[i].cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SendMessageW(main, WM_SETREDRAW, TRUE, 0);
  RECT suggested{};
  GetWindowRect(main, &suggested);
  SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
  window.Flush();
  ExpectTheWindowHoldsTheTabControl(main);
  HWND tab = GetDlgItem(main, CQuorlenDlg::kIdTabCtrl);
  RECT display = RectInMain(main, tab);
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  for (int i : {0, 1}) {
    SCOPED_TRACE(pages[i]);
    const RECT rect = RectInMain(main, window.Page(pages[i]));
    EXPECT_GE(rect.left, display.left);
    EXPECT_GE(rect.top, display.top);
    EXPECT_LE(rect.right, display.right) << "the page sticks out of the tab control on the right";
    EXPECT_LE(rect.bottom, display.bottom) << "the page sticks out of the tab control below";
    // The tab control grew to the page; the page was not squeezed back.
    EXPECT_GE(rect.right - rect.left, scaled[i].cx);
    EXPECT_GE(rect.bottom - rect.top, scaled[i].cy);
  }
}

// The picture and the icons come in the size of the window's resolution,
// drawn for it, not stretched by the system.
TEST_F(Win32Window, PictureAndIconsHaveTheSizeOfTheResolution) {
  HWND main = window.Main();
  const int dpi = static_cast<int>(GetDpiForWindow(main));
  RECT picture{};
  GetClientRect(window.Control(kVersionPage, C_Version::kIdPicture), &picture);
  EXPECT_EQ(picture.right, MulDiv(300, dpi, 96)) << dpi << " dpi";
  EXPECT_EQ(picture.bottom, MulDiv(63, dpi, 96)) << dpi << " dpi";
  const struct {
    WPARAM which;
    int metric;
  } icons[] = {{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}};
  for (const auto& icon : icons) {
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(SendMessageW(main, WM_GETICON, icon.which, 0)), &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(colour.bmWidth, GetSystemMetricsForDpi(icon.metric, dpi)) << dpi << " dpi";
  }
}

TEST_F(Win32Window, TabPicksShowAndEnableOnlyThePickedPage) {
  HWND com = window.Page(kComPage);
  HWND version = window.Page(kVersionPage);
  PickTab(window, 1);
  EXPECT_TRUE(ShownFlag(version) && Enabled(version));
  EXPECT_TRUE(!ShownFlag(com) && !Enabled(com));
  EXPECT_EQ(WindowText(window.Control(kVersionPage, C_Version::kIdProgramVersion)), "Vers.: 1.1.2.3\n(15.03.2007)");
  EXPECT_FALSE(ShownFlag(window.Control(kVersionPage, C_Version::kIdLink1)));
  EXPECT_FALSE(ShownFlag(window.Control(kVersionPage, C_Version::kIdLink2)));
  EXPECT_TRUE(SendMessageW(window.Control(kVersionPage, C_Version::kIdPicture), STM_GETIMAGE, IMAGE_BITMAP, 0))
      << "the picture shows no bitmap";

  PickTab(window, 0);
  EXPECT_TRUE(ShownFlag(com) && Enabled(com));
  EXPECT_TRUE(!ShownFlag(version) && !Enabled(version));
}

TEST_F(Win32WindowOnPorts, ChoosingAPortEnablesTheFileAndATypedFileEnablesProgram) {
  HWND file = window.Control(kComPage, Page::kIdFile);
  HWND browse = window.Control(kComPage, Page::kIdBrowse);
  HWND program = window.Control(kComPage, Page::kIdProgram);
  PickPort(window, AnsweringPort());
  EXPECT_TRUE(Enabled(file));
  EXPECT_TRUE(Enabled(browse));
  EXPECT_FALSE(Enabled(program));

  TypeFile(window, UpdateFile());
  EXPECT_TRUE(Enabled(program));
  TypeFile(window, UpdateFile() + ".missing");
  EXPECT_FALSE(Enabled(program));

  PickListEntry(window, Page::kIdPort, 0);
  EXPECT_FALSE(Enabled(file));
  EXPECT_FALSE(Enabled(browse));
}

std::wstring CurrentFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  return folder;
}

TEST_F(Win32WindowOnPorts, AFileChosenInTheDialogLeavesTheCurrentFolderWhereItWas) {
  const std::wstring before = CurrentFolder();
  PickPort(window, AnsweringPort());
  PostClick(window, Page::kIdBrowse);
  HWND dialog = window.WaitForActivationOtherThan(window.Main());
  ASSERT_TRUE(dialog) << "no file dialog";
  // The user goes to the file's folder (one of its own) by typing it into
  // the name box and pressing Open, then picks the file there the same way.
  // The name box is the combo box cmb13 (0x47C).
  HWND name = GetDlgItem(dialog, 0x47C);
  ASSERT_TRUE(name) << "no name box in the file dialog";
  const std::string file = UpdateFile();
  const std::size_t slash = file.find_last_of('\\');
  ASSERT_NE(slash, std::string::npos) << file;
  for (const std::string& typed : {file.substr(0, slash), file.substr(slash + 1)}) {
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(platform::win32::Widen(typed).c_str()));
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  }
  ASSERT_TRUE(window.WaitForDestruction(dialog)) << "the file dialog stayed";
  window.Flush();
  EXPECT_EQ(WindowText(window.Control(kComPage, Page::kIdFile)), UpdateFile());
  EXPECT_TRUE(Enabled(window.Control(kComPage, Page::kIdProgram)));
  EXPECT_EQ(platform::win32::Narrow(CurrentFolder()), platform::win32::Narrow(before))
      << "the dialog moved the current folder to the file's";
}

TEST_F(Win32WindowOnPorts, ProgramUpdatesTheDeviceAndReportsSuccess) {
  HWND message = StartUpdate(window, AnsweringPort());
  ASSERT_TRUE(message) << "no state message";
  HWND box = window.WaitForActivation(ui::win32::ApplicationName());
  ASSERT_TRUE(box) << "no result box";
  EXPECT_EQ(WindowText(GetDlgItem(box, kBoxText)), "Programming successful");
  EXPECT_FALSE(IsWindow(message)) << "the state message outlived the handshake";
  EXPECT_EQ(WindowText(window.Control(kComPage, Page::kIdVersion)), "Bootloader version 1.00");
  EXPECT_EQ(WindowText(window.Control(kComPage, Page::kIdDevice)), "Ardel found");
  EXPECT_EQ(SendMessageW(window.Control(kComPage, Page::kIdProgress), PBM_GETPOS, 0, 0), 100);

  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(window.WaitForDestruction(box));
  window.Flush();
  EXPECT_TRUE(Enabled(window.Main()));
}

// Each case on a port of its own: a cancelled wait closes the port, and
// with it the simulator that served it.
struct CancelCase {
  const char* name;
  std::size_t silentPort;  // which of the runner's silent ports
  void (*press)(HWND cancel);
};

const CancelCase kCancelCases[] = {
    {"ReturnOnTheFocusedCancel", 0, [](HWND cancel) { PostKey(cancel, VK_RETURN); }},
    {"SpaceOnTheFocusedCancel", 1, [](HWND cancel) { PostKey(cancel, VK_SPACE); }},
    {"ClickOnCancel", 2, [](HWND cancel) { PostMessageW(cancel, BM_CLICK, 0, 0); }},
};

class Win32WindowCancel : public Win32WindowOnPorts, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(Win32WindowCancel, OnlyThePressOfCancelEndsTheWaitWithoutABox) {
  const std::size_t run = GetParam().silentPort;
  ASSERT_LT(run, SilentPorts().size()) << "the runner gave too few ports where nothing answers";
  HWND main = window.Main();
  HWND message = StartUpdate(window, SilentPorts()[run]);
  ASSERT_TRUE(message) << "no state message";
  // It is activated before it is set up; the set-up ends before the wait
  // pumps again.
  window.Flush();
  HWND cancel = GetDlgItem(message, kCancel);

  // Owned by the main window, above it, live while it is disabled.
  EXPECT_EQ(GetWindow(message, GW_OWNER), main);
  EXPECT_FALSE(Enabled(main));
  EXPECT_TRUE(Enabled(message));
  EXPECT_TRUE(ShownFlag(cancel));
  EXPECT_EQ(window.Focus(), cancel);
  EXPECT_NE(WindowText(GetDlgItem(message, kMessageText)).find("switch of the power supply"), std::string::npos);
  bool mainBelow = false;
  for (HWND below = GetWindow(message, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT)) {
    mainBelow = mainBelow || below == main;
  }
  EXPECT_TRUE(mainBelow) << "the main window lies above its state message";

  // Escape, Enter on no button, the close box and a close of the disabled
  // main window all leave the wait going.
  // The wait looks at its Cancel flag after every attempt of 60 ms; a
  // second is many attempts.
  const std::chrono::milliseconds someAttempts{1000};
  PostKey(cancel, VK_ESCAPE);
  EXPECT_FALSE(window.WaitForDestruction(message, someAttempts)) << "Escape cancelled the wait";
  PostMessageW(message, WM_CLOSE, 0, 0);
  EXPECT_FALSE(window.WaitForDestruction(message, someAttempts)) << "the close box cancelled the wait";
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(window.WaitForDestruction(main, someAttempts)) << "the disabled main window closed";
  EXPECT_TRUE(ShownFlag(message));

  GetParam().press(cancel);
  ASSERT_TRUE(window.WaitForDestruction(message)) << "the wait went on";
  window.Flush();
  EXPECT_TRUE(window.WindowsWithCaption(ui::win32::ApplicationName()).empty()) << "a box followed the cancel";
  EXPECT_TRUE(Enabled(main));
}

INSTANTIATE_TEST_SUITE_P(Presses, Win32WindowCancel, ::testing::ValuesIn(kCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win32Window, TheCloseBoxEndsTheRunWhileIdle) {
  PostMessageW(window.Main(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(window.WaitUntilFinished());
}

// Another dialog on the thread (a box, the file dialog) keeps its own value
// in the dialog's user field, where ours keep their object.
TEST(Win32DialogLookup, ADialogOfAnotherProcedureIsNotOneOfOurs) {
  struct {
    DLGTEMPLATE head{WS_POPUP, 0, 0, 0, 0, 10, 10};
    WORD menuClassTitle[3]{};
  } empty;
  static int foreignState = 0;
  DLGPROC foreign = [](HWND hwnd, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(&foreignState));
    return FALSE;
  };
  HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &empty.head, nullptr, foreign, 0);
  ASSERT_TRUE(dialog);
  ASSERT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), reinterpret_cast<LONG_PTR>(&foreignState));
  EXPECT_EQ(ui::win32::Win32DialogWindow::FromHandle(dialog), nullptr);
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace win32_window_test
