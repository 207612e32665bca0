// The window's logic on the in-memory face, without a device: the main
// window and its tab host, the COM Port page's lists and enabling rules, the
// Version page, the state message, and the result texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "debuglog/debug_log.h"
#include "platform/message_pump.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_file.h"
#include "tests/ui/memory/open_window.h"
#include "ui/state_msg.h"
#include "ui/transfer_result_message.h"

namespace {

using memory_face::MemoryFace;
using memory_face::MemoryWindow;
using memory_face::OpenWindow;
using namespace memory_face;  // control numbers
using Strings = std::vector<std::string>;

class WindowLogicTest : public ::testing::Test {
 protected:
  C_Debug_Log log;
  test_support::TempDir dir;
  OpenWindow window{log, {10, 3, 3, 0}};
  MemoryWindow& Main() { return window.Main(); }
  MemoryWindow& Com() { return window.Com(); }
  MemoryWindow& Version() { return window.Version(); }
};

// ------------------------------------------------------------ main window

TEST_F(WindowLogicTest, OpensOnTheComPortTab) {
  EXPECT_EQ(Main().Caption(), "Veltrona");
  EXPECT_EQ(Main().Kind(), ui::WindowKind::Main);
  EXPECT_EQ(Main().Find(kTabs)->tabs, Strings({"COM Port", "Version"}));
  EXPECT_EQ(Main().SelectedTab(kTabs), 0);
  EXPECT_EQ(window.dialog.TabCtrl().CurrentPage(), 0);
  EXPECT_TRUE(Com().OnScreen() && Com().IsWindowEnabled());
  EXPECT_FALSE(Version().OnScreen() || Version().IsWindowEnabled());
  EXPECT_EQ(Com().Kind(), ui::WindowKind::Page);
  EXPECT_EQ(Com().Parent(), &Main());
  EXPECT_TRUE(window.face.boxes.empty());
}

TEST_F(WindowLogicTest, TabHostFitsThePagesIntoItsDisplayArea) {
  ui::Rect tab = Main().ControlRect(kTabs);
  // The template's corner (7,7 in dialog units) stays; only the size changes.
  EXPECT_EQ(tab.x, 11);
  EXPECT_EQ(tab.y, 11);
  ui::Rect display = Main().AdjustTabRect(kTabs, false, tab);
  EXPECT_EQ(Com().WindowRect(), display);
  EXPECT_EQ(Version().WindowRect(), display);
  // Both page templates are 332 x 170 dialog units.
  EXPECT_EQ(display.width, 498);
  EXPECT_EQ(display.height, 276);
  EXPECT_EQ(window.dialog.TabCtrl().MaxPageWidth(), display.width);
  EXPECT_EQ(window.dialog.TabCtrl().MaxPageHeight(), display.height);
}

// Whatever font the system gives the pages, the main window grows to hold
// the tab control with the template's margin on every side, so no control
// is cut off; with the template's own metrics it keeps its template size.
TEST(MainWindowFit, HoldsTheTabControlWhateverThePagesFont) {
  const struct {
    const char* what;
    BaseUnits pages;
    int width, height;  // the main window's inside
  } cases[] = {
      {"the template's metrics", {6, 13}, 527, 322},
      {"a wider stand-in for the pages' font", {7, 13}, 11 + 585 + 11, 322},
      {"a taller one", {6, 16}, 527, 11 + 364 + 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    C_Debug_Log log;
    MemoryFace face(VELTRONA_DIALOG_DIR);
    face.fontBaseUnits["MS Sans Serif"] = c.pages;
    CQuorlenDlg dialog(face, log);
    ASSERT_TRUE(dialog.Create());
    auto& main = static_cast<MemoryWindow&>(*dialog.Window());
    const ui::Rect client = main.ClientRect();
    EXPECT_EQ(client.width, c.width);
    EXPECT_EQ(client.height, c.height);
    const ui::Rect tab = main.ControlRect(CQuorlenDlg::kIdTabCtrl);
    EXPECT_LE(tab.x + tab.width + tab.x, client.width);
    EXPECT_LE(tab.y + tab.height + tab.y, client.height);
    // Every control of both pages lies inside the window.
    for (CTemplatePage* page : {static_cast<CTemplatePage*>(&dialog.TabCtrl().ComPage()),
                                static_cast<CTemplatePage*>(&dialog.TabCtrl().VersionPage())}) {
      const ui::Rect at = page->Window()->WindowRect();
      auto& window = static_cast<MemoryWindow&>(*page->Window());
      // The numbered controls of both templates lie between 1002 and 1016.
      for (int id = 1002; id <= 1016; ++id) {
        const Control* control = window.Find(id);
        if (!control || !control->shown) continue;
        const ui::Rect r = window.ControlRect(id);
        EXPECT_LE(at.x + r.x + r.width, client.width) << id;
        EXPECT_LE(at.y + r.y + r.height, client.height) << id;
      }
    }
  }
}

// A change of scale lays the controls out anew; the window grows again if
// the tab control no longer fits.
TEST_F(WindowLogicTest, ScaleChangeFitsTheWindowAgain) {
  ui::Rect tab = Main().ControlRect(kTabs);
  Main().MoveControl(kTabs, ui::Rect{tab.x, tab.y, tab.width + 40, tab.height + 20});
  window.dialog.TabCtrl().FitParent();
  EXPECT_EQ(Main().ClientRect().width, tab.x + tab.width + 40 + tab.x);
  EXPECT_EQ(Main().ClientRect().height, tab.y + tab.height + 20 + tab.y);
}

TEST_F(WindowLogicTest, SwitchingTabsSwapsThePages) {
  ASSERT_TRUE(Main().PickTab(kTabs, 1));
  EXPECT_FALSE(Com().OnScreen() || Com().IsWindowEnabled());
  EXPECT_TRUE(Version().OnScreen() && Version().IsWindowEnabled());
  EXPECT_EQ(window.dialog.TabCtrl().CurrentPage(), 1);
  // A hidden page takes no input.
  EXPECT_FALSE(Com().Click(kSearch));

  ASSERT_TRUE(Main().PickTab(kTabs, 0));
  EXPECT_TRUE(Com().OnScreen() && Com().IsWindowEnabled());
  EXPECT_FALSE(Version().OnScreen());
  // Clicking the selected tab again changes nothing.
  ASSERT_TRUE(Main().PickTab(kTabs, 0));
  EXPECT_TRUE(Com().OnScreen());
  EXPECT_EQ(window.dialog.TabCtrl().CurrentPage(), 0);
}

TEST_F(WindowLogicTest, RunsUntilTheUserClosesItAndPumpsOnlyMeanwhile) {
  bool pumpWhileRunning = false, closed = false;
  window.face.whileModal = [&](MemoryWindow& main) {
    pumpWhileRunning = platform::HasPumpHook();
    closed = main.RequestClose();
  };
  window.dialog.DoModal();
  EXPECT_TRUE(pumpWhileRunning);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(Main().OnScreen());
  EXPECT_FALSE(platform::HasPumpHook());
}

TEST_F(WindowLogicTest, CloseIsRefusedWhileTheWindowIsDisabled) {
  Main().EnableWindow(false);
  EXPECT_FALSE(Main().RequestClose());
  EXPECT_TRUE(Main().OnScreen());
  Main().EnableWindow(true);
  EXPECT_TRUE(Main().RequestClose());
}

// Each failure of the set-up shows its box (no icon, owned by the main
// window) and the set-up goes on.
TEST(TabHostSetUp, ReportsEachFailureAndGoesOn) {
  const struct {
    std::vector<int> tabs, templates;
    Strings boxes;
  } cases[] = {
      {{0}, {}, {"InsertItem COM Port failed"}},
      {{1}, {}, {"InsertItem Version failed"}},
      {{}, {104}, {"The 1. Dialog was not created!"}},
      {{}, {108}, {"The 2. Dialog was not created!"}},
      {{}, {104, 108}, {"The 1. Dialog was not created!", "The 2. Dialog was not created!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.boxes.front());
    C_Debug_Log log;
    MemoryFace face(VELTRONA_DIALOG_DIR);
    face.failingTabs = c.tabs;
    face.failingTemplates = c.templates;
    CQuorlenDlg dialog(face, log);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(face.BoxTexts(), c.boxes);
    for (const auto& box : face.boxes) {
      EXPECT_EQ(box.icon, ui::MessageIcon::None);
      EXPECT_EQ(box.owner, dialog.Window());
    }
    auto& main = static_cast<MemoryWindow&>(*dialog.Window());
    main.ShowWindow(true);
    // Switching to a page without a window has no visible effect.
    main.PickTab(CQuorlenDlg::kIdTabCtrl, 1);
    main.PickTab(CQuorlenDlg::kIdTabCtrl, 0);
    ui::Rect display = main.AdjustTabRect(CQuorlenDlg::kIdTabCtrl, false, main.ControlRect(CQuorlenDlg::kIdTabCtrl));
    bool anyPage = c.templates.size() < 2;
    EXPECT_EQ(display.width, anyPage ? 498 : 0);
    EXPECT_EQ(display.height, anyPage ? 276 : 0);
  }
}

// ------------------------------------------------------------ COM Port page

TEST_F(WindowLogicTest, FreshPageState) {
  EXPECT_EQ(Com().SelectedText(kPort), " - select port - ");
  EXPECT_EQ(Com().ListItemData(kPort, Com().SelectedListItem(kPort)), 0);
  EXPECT_EQ(Com().ListTexts(kBaud), Strings({"110", "300", "1200", "2400", "4800", "9600", "19200", "38400", "57600",
                                            "115200", "230400", "460800", "921600"}));
  EXPECT_EQ(Com().SelectedText(kBaud), "38400");
  EXPECT_EQ(Com().ListData(kBaud).at(10), 230400);
  EXPECT_EQ(Com().ListTexts(kDeviceType), Strings({"unknown", "Istrel"}));
  EXPECT_EQ(Com().ListData(kDeviceType), std::vector<int>({0, 1}));
  EXPECT_EQ(Com().SelectedListItem(kDeviceType), 0);
  EXPECT_FALSE(Com().IsShown(kDeviceType));

  for (int id : {kFile, kBrowse, kProgress, kProgram}) EXPECT_FALSE(Com().IsEnabled(id)) << id;
  for (int id : {kPort, kBaud, kSearch}) EXPECT_TRUE(Com().Reachable(id)) << id;
  const auto* bar = Com().Find(kProgress);
  EXPECT_EQ(bar->progressLower, 0);
  EXPECT_EQ(bar->progressUpper, 100);
  EXPECT_EQ(bar->progressPos, 0);
  EXPECT_EQ(Com().Text(kVersion), "");
  EXPECT_EQ(Com().Text(kDevice), "");
  EXPECT_EQ(Com().Text(kProgram), "Program");
  EXPECT_FALSE(Com().IsShown(kDebug));
}

TEST_F(WindowLogicTest, PortListIsSortedWithDuplicatesKeptAndZeroLeftOut) {
  EXPECT_EQ(Com().ListTexts(kPort), Strings({" - select port - ", "COM 3", "COM 3", "COM 10"}));
  EXPECT_EQ(Com().ListData(kPort), std::vector<int>({0, 3, 3, 10}));
  // Each port's entry names its device path.
  EXPECT_EQ(Com().Find(kPort)->items[0].tip, "");
  EXPECT_FALSE(Com().Find(kPort)->items[1].tip.empty());
}

TEST_F(WindowLogicTest, EnablingRulesOfListsFileFieldAndProgram) {
  ASSERT_TRUE(Com().Pick(kPort, "COM 10"));
  EXPECT_TRUE(Com().Reachable(kFile) && Com().Reachable(kBrowse));
  EXPECT_FALSE(Com().IsEnabled(kProgram));

  std::string fifo = dir.Path() + "/pipe.enc";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The file field: a typed path is checked on every change.
  const struct {
    const char* name;
    std::string path;
    bool programEnabled;
  } cases[] = {
      {"one byte", test_support::WriteTextFile(dir.File("one.enc"), "A"), true},
      {"empty file", test_support::WriteTextFile(dir.File("empty.enc"), ""), false},
      {"folder", dir.Path(), false},
      {"missing file", dir.Path() + "/missing.enc", false},
      {"named pipe without a writer", fifo, false},  // and no frozen window
      {"empty text", "", false},
  };
  for (const auto& c : cases) {
    Com().SetProgressPos(kProgress, 40);
    ASSERT_TRUE(Com().Type(kFile, c.path));
    EXPECT_EQ(Com().IsEnabled(kProgram), c.programEnabled) << c.name;
    EXPECT_EQ(Com().ProgressPos(kProgress), 0) << c.name;
  }

  // Back to the placeholder: file and Browse go, "Program" stays as it was,
  // and pressing it then does nothing at all.
  ASSERT_TRUE(Com().Type(kFile, test_support::WriteTextFile(dir.File("one.enc"), "A")));
  EXPECT_TRUE(Com().IsEnabled(kProgram));
  ASSERT_TRUE(Com().Pick(kPort, " - select port - "));
  EXPECT_FALSE(Com().IsEnabled(kFile) || Com().IsEnabled(kBrowse));
  ASSERT_TRUE(Com().Click(kProgram));
  EXPECT_TRUE(window.face.boxes.empty());
  EXPECT_EQ(window.StateMessage(), nullptr);
  EXPECT_TRUE(Main().IsWindowEnabled());

  // "Search new port" selects the placeholder and leaves every state.
  ASSERT_TRUE(Com().Pick(kPort, "COM 3"));
  ASSERT_TRUE(Com().Pick(kBaud, "9600"));
  ASSERT_TRUE(Com().Click(kSearch));
  EXPECT_EQ(Com().SelectedListItem(kPort), 0);
  EXPECT_TRUE(Com().IsEnabled(kFile) && Com().IsEnabled(kBrowse) && Com().IsEnabled(kProgram));
}

TEST_F(WindowLogicTest, BrowseWritesThePathAndEnablesProgram) {
  EXPECT_FALSE(Com().Click(kBrowse)) << "Browse waits for a port";
  ASSERT_TRUE(Com().Pick(kPort, "COM 3"));

  window.face.chosenFile.reset();
  ASSERT_TRUE(Com().Click(kBrowse));
  EXPECT_EQ(window.face.fileChooserOpened, 1);
  EXPECT_EQ(Com().Text(kFile), "");
  EXPECT_FALSE(Com().IsEnabled(kProgram));

  // Even an empty file: the press reports it.
  std::string empty = test_support::WriteTextFile(dir.File("chosen.enc"), "");
  window.face.chosenFile = empty;
  ASSERT_TRUE(Com().Click(kBrowse));
  EXPECT_EQ(Com().Text(kFile), empty);
  EXPECT_TRUE(Com().IsEnabled(kProgram));

  // The same file chosen again is checked again: the bar goes back to 0.
  Com().SetProgressPos(kProgress, 100);
  ASSERT_TRUE(Com().Click(kBrowse));
  EXPECT_EQ(Com().Text(kFile), empty);
  EXPECT_EQ(Com().ProgressPos(kProgress), 0);
  EXPECT_TRUE(Com().IsEnabled(kProgram));
}

// ------------------------------------------------------------ Version page

TEST_F(WindowLogicTest, VersionPageTextsAndHiddenAddresses) {
  ASSERT_TRUE(Main().PickTab(kTabs, 1));
  EXPECT_EQ(Version().Text(1008), "Vers.: 1.1.2.3\n(15.03.2007)");
  EXPECT_TRUE(Version().IsShown(1008));
  EXPECT_TRUE(Version().IsShown(1012));
  for (int id : {1009, 1010}) {
    EXPECT_FALSE(Version().IsShown(id)) << id;
    EXPECT_EQ(Version().Text(id).rfind("https://", 0), 0u) << id;
    EXPECT_FALSE(Version().Click(id)) << "a hidden address cannot be clicked";
  }
  EXPECT_TRUE(window.face.openedAddresses.empty());

  // Shown, each label opens its own address.
  Version().Show(1009, true);
  Version().Show(1010, true);
  ASSERT_TRUE(Version().Click(1010));
  ASSERT_TRUE(Version().Click(1009));
  EXPECT_EQ(window.face.openedAddresses, Strings({C_Version::kSecondAddress, C_Version::kMakerAddress}));
}

// ------------------------------------------------------------ state message

class StateMsgLogicTest : public ::testing::Test {
 protected:
  StateMsgLogicTest() {
    blocked = face.CreateDialogWindow(102, ui::WindowKind::Main, nullptr, handler);
    blocked->ShowWindow(true);
  }
  MemoryWindow* Window(const CStateMsg& message) { return static_cast<MemoryWindow*>(message.Window()); }

  MemoryFace face{VELTRONA_DIALOG_DIR};
  ui::DialogHandler handler;
  std::unique_ptr<ui::DialogWindow> blocked;
};

TEST_F(StateMsgLogicTest, CancelOnlyRaisesTheFlag) {
  CStateMsg message(face, blocked.get());
  message.m_bShowCancel = true;
  EXPECT_EQ(message.ShowMessage("Start Update", "line one\nline two"), 0);
  EXPECT_FALSE(blocked->IsWindowEnabled());
  MemoryWindow* window = Window(message);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Kind(), ui::WindowKind::Message);
  EXPECT_EQ(window->Parent(), blocked.get());
  EXPECT_TRUE(window->OnScreen());
  EXPECT_EQ(window->Caption(), "Start Update");
  EXPECT_EQ(window->Text(CStateMsg::kIdText), "line one\nline two");
  EXPECT_EQ(window->Focused(), CStateMsg::kIdCancel);
  EXPECT_GT(window->FrontCount(), 0);

  // Live while the window it blocks is disabled.
  ASSERT_TRUE(window->Click(CStateMsg::kIdCancel));
  ASSERT_TRUE(window->Click(CStateMsg::kIdCancel));
  EXPECT_TRUE(message.m_bCancelled);
  EXPECT_TRUE(window->OnScreen()) << "Cancel does not close the message";
  EXPECT_TRUE(window->IsEnabled(CStateMsg::kIdCancel));

  message.CloseMessage();
  EXPECT_TRUE(message.m_bCancelled);
  EXPECT_FALSE(message.m_bCreated);
  EXPECT_EQ(message.Window(), nullptr);
  EXPECT_TRUE(blocked->IsWindowEnabled());
}

TEST_F(StateMsgLogicTest, TheCloseBoxLeavesItUp) {
  CStateMsg message(face, blocked.get());
  message.m_bShowCancel = true;
  message.ShowMessage("Start Update", "text");
  EXPECT_FALSE(Window(message)->RequestClose());
  EXPECT_TRUE(Window(message)->OnScreen());
  EXPECT_FALSE(message.m_bCancelled);
  EXPECT_FALSE(blocked->IsWindowEnabled());
}

TEST_F(StateMsgLogicTest, SecondShowUpdatesTheSameWindow) {
  CStateMsg message(face, blocked.get());
  message.m_bShowCancel = true;
  message.ShowMessage("one", "first");
  MemoryWindow* window = Window(message);
  ASSERT_TRUE(window->Click(CStateMsg::kIdCancel));

  message.m_bShowCancel = false;
  message.ShowMessage("two", "second");
  EXPECT_EQ(Window(message), window);
  EXPECT_EQ(face.Windows().size(), 2u) << "one message window beside the blocked one";
  EXPECT_EQ(window->Caption(), "two");
  EXPECT_EQ(window->Text(CStateMsg::kIdText), "second");
  EXPECT_FALSE(message.m_bCancelled) << "every show clears the flag";
  EXPECT_FALSE(window->Click(CStateMsg::kIdCancel)) << "without m_bShowCancel there is no Cancel";

  message.CloseMessage();
  EXPECT_TRUE(blocked->IsWindowEnabled());
  message.ShowMessage("three", "again");
  EXPECT_FALSE(blocked->IsWindowEnabled()) << "a show after a close blocks again";
}

TEST_F(StateMsgLogicTest, WithoutABlockedWindowNothingIsBlocked) {
  CStateMsg message(face);
  EXPECT_EQ(message.m_pBlockedWnd, nullptr);
  message.ShowMessage("caption", "text");
  EXPECT_TRUE(blocked->IsWindowEnabled());
  EXPECT_NE(Window(message), nullptr);
  message.CloseMessage();
  EXPECT_TRUE(blocked->IsWindowEnabled());
}

TEST_F(StateMsgLogicTest, DestructionClosesAndUnblocks) {
  {
    CStateMsg message(face, blocked.get());
    message.ShowMessage("caption", "text");
    EXPECT_EQ(face.Windows().size(), 2u);
  }
  EXPECT_EQ(face.Windows().size(), 1u);
  EXPECT_TRUE(blocked->IsWindowEnabled());

  // After CloseMessage the destructor enables once more and destroys nothing.
  {
    CStateMsg message(face, blocked.get());
    message.ShowMessage("caption", "text");
    message.CloseMessage();
    blocked->EnableWindow(false);
  }
  EXPECT_TRUE(blocked->IsWindowEnabled());
}

// A message that cannot be built still blocks and unblocks; the caller's
// wait goes on without it.
TEST_F(StateMsgLogicTest, AFailedBuildStillBlocksAndUnblocks) {
  face.failingTemplates = {CStateMsg::kTemplate};
  CStateMsg message(face, blocked.get());
  message.m_bShowCancel = true;
  EXPECT_EQ(message.ShowMessage("caption", "text"), 0);
  EXPECT_EQ(message.Window(), nullptr);
  EXPECT_TRUE(message.m_bCreated);
  EXPECT_FALSE(blocked->IsWindowEnabled());
  message.ShowMessage("caption", "again");
  message.CloseMessage();
  EXPECT_TRUE(blocked->IsWindowEnabled());
}

// ------------------------------------------------------------ result texts

TEST(TransferResultMessage, NamedResultsWinOverTheFlag) {
  const struct {
    int result;
    bool notValid;
    const char* text;
  } cases[] = {
      {0, false, "Programming successful"},
      {0, true, "Error: this is not a valid device!"},
      {-99, true, "Error: BootLoader is hanging!"},
      {-10, false, "Error: No or wrong response from target device!"},
      {-9, false, "Error: No or wrong response from target device!"},
      {-7, true, "Error: unable to send data!"},
      {-6, false, "Error: Format error in update file!"},
      {-3, false, "Error: Format error in update file!"},
      {-5, true, "Error: can not read update file!"},
      {-2, false, "Error: can not read update file!"},
      {-8, false, "Error: connection to the device lost!"},
      {-8, true, "Error: this is not a valid device!"},
      {-4, true, "Error: this is not a valid device!"},
      {-4, false, "Update_AVR() = -4\n"},
      {-1, false, "Update_AVR() = -1\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::TransferResultMessage(c.result, c.notValid), c.text) << c.result << " " << c.notValid;
  }
}

}  // namespace
