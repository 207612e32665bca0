// The main window on the Qt face: what Qt shows of the logic's windows
// (placement, fixed size, icon, layout in dialog units, group boxes, fonts)
// and that the user's clicks, picks, typing, tab changes and keys reach the
// logic; the modal run and its pump; one update cancelled as a user can.
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

#include "debuglog/debug_log.h"
#include "platform/message_pump.h"
#include "tests/support/simulated_device.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/message_box.h"
#include "window_test_support.h"

namespace {

enum ComPageControl { kSearch = 1002, kFile = 1003, kBrowse = 1004, kProgress = 1005, kProgram = 1006, kDebug = 1007,
                      kVersion = 1011, kPort = 1014, kBaud = 1015 };
constexpr int kSimPort = 7;

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  std::optional<C_Debug_Log> m_log;
  std::optional<QtWindow> m_window;

  QDialog& Window() { return *m_window->Main(); }
  QWidget& Page() { return *m_window->Com(); }
  template <class W>
  W* PageControl(int id) {
    return Control<W>(&Page(), id);
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    // The "Debug" box switches the mirrors on: on ports the system picks.
    qputenv("VELTRONA_LOG_TEXT_PORT", "0");
    qputenv("VELTRONA_LOG_DATA_PORT", "0");
    m_log.emplace();
    m_log->SetDirectory(m_dir.path().toStdString());
  }

  void init() {
    m_window.emplace(*m_log, std::vector<unsigned>{10, 3, kSimPort});
    QVERIFY(QTest::qWaitForWindowExposed(&Window()));
  }

  void cleanup() {
    m_log->EnableOutputs(false, false, false, false);
    m_window.reset();
  }

  void cleanupTestCase() { m_log.reset(); }

  void opensFixedAtTheScreenCornerOnTheComPortTab() {
    QCOMPARE(Window().windowTitle(), QString("Veltrona"));
    QCOMPARE(Window().pos(), QGuiApplication::primaryScreen()->geometry().topLeft());
    QCOMPARE(Window().minimumSize(), Window().maximumSize());
    QVERIFY(!(Window().windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(Window().windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!Window().windowIcon().isNull());

    QTabBar& tabs = *m_window->Tabs();
    QCOMPARE(tabs.count(), 2);
    QCOMPARE(tabs.tabText(0), QString("COM Port"));
    QCOMPARE(tabs.tabText(1), QString("Version"));
    QCOMPARE(tabs.currentIndex(), 0);
    QVERIFY(Page().isVisible() && Page().isEnabled());
    QVERIFY(!m_window->Version()->isVisible() && !m_window->Version()->isEnabled());
  }

  void tabHostFitsThePagesIntoItsDisplayArea() {
    auto* tabs = Control<ui::TabControl>(&Window(), CQuorlenDlg::kIdTabCtrl);
    ui::DialogUnits units(Window().font());
    QCOMPARE(tabs->pos(), QPoint(units.ToPixelsX(7), units.ToPixelsY(7)));
    QRect display = tabs->AdjustRect(false, tabs->geometry());
    QCOMPARE(Page().geometry(), display);
    QCOMPARE(m_window->Version()->geometry(), display);
    // Just large enough for the pages (332 x 170 dialog units of their font).
    QCOMPARE(display.size(), ui::DialogUnits(Page().font()).ToPixels(QSize(332, 170)));
    QVERIFY2(Window().rect().contains(tabs->geometry()), "the tab host fits the window");
    // The pages lie above the tab control, so its frame does not cover them.
    QList<QWidget*> order = Window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QVERIFY(order.indexOf(tabs) < order.indexOf(&Page()));
  }

  void pickingATabSwapsThePages() {
    QTabBar& tabs = *m_window->Tabs();
    tabs.setCurrentIndex(1);
    QVERIFY(!Page().isVisible() && !Page().isEnabled());
    QVERIFY(m_window->Version()->isVisible() && m_window->Version()->isEnabled());
    tabs.setCurrentIndex(0);
    QVERIFY(Page().isVisible() && Page().isEnabled());
    QVERIFY(!m_window->Version()->isVisible());
  }

  void debugBoxComesWithCtrlShiftDAndSwitchesTheOutputs() {
    auto* debug = PageControl<QCheckBox>(kDebug);
    QVERIFY(!debug->isVisible());
    QTest::keyClick(PageControl<QComboBox>(kPort), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(debug->isVisible());
    QTest::mouseClick(debug, Qt::LeftButton);
    QVERIFY(debug->isChecked());
    bool text = false, data = false, textSocket = false, dataSocket = false;
    QCOMPARE(m_log->GetOutputs(text, data, textSocket, dataSocket), 0);
    QVERIFY(text && data);
    // The keyboard switches the box as the mouse does.
    debug->setFocus();
    QTest::keyClick(debug, Qt::Key_Space);
    QVERIFY(!debug->isChecked());
    QCOMPARE(m_log->GetOutputs(text, data, textSocket, dataSocket), 0);
    QVERIFY(!text && !data && !textSocket && !dataSocket);
  }

  // Coming back from the task bar is not a showing of the page.
  void debugBoxKeepsItsStateWhenTheWindowIsRestored() {
    auto* debug = PageControl<QCheckBox>(kDebug);
    QVERIFY(!debug->isChecked());
    m_log->EnableOutputs(true, false, false, false);
    Window().setWindowState(Qt::WindowMinimized);
    Window().setWindowState(Qt::WindowNoState);
    QVERIFY(!debug->isChecked());
    m_window->Tabs()->setCurrentIndex(1);
    m_window->Tabs()->setCurrentIndex(0);
    QVERIFY(debug->isChecked());
  }

  void pageControlsAsTheTemplateMakesThem() {
    auto* port = PageControl<QComboBox>(kPort);
    QCOMPARE(port->currentText(), QString(" - select port - "));
    QCOMPARE(PageControl<QComboBox>(kBaud)->currentText(), QString("38400"));
    QVERIFY2(!PageControl<QComboBox>(1016)->isVisible(), "the template hides the device type list");
    // Each port's entry names its device path on hovering.
    QCOMPARE(port->itemText(1), QString("COM 3"));
    QVERIFY(!port->itemData(1, Qt::ToolTipRole).toString().isEmpty());
    for (int id : {kFile, kBrowse, kProgress, kProgram}) QVERIFY2(!ui::FindControl(Page(), id)->isEnabled(), qPrintable(QString::number(id)));
    QCOMPARE(PageControl<QProgressBar>(kProgress)->minimum(), 0);
    QCOMPARE(PageControl<QProgressBar>(kProgress)->maximum(), 100);
    QCOMPARE(PageControl<QPushButton>(kProgram)->text(), QString("Program"));
    QCOMPARE(Control<QGroupBox>(&Page(), 1008)->title(), QString("1. Select serial port for update"));
  }

  // A pick in a list and typing in the field reach the logic.
  void picksAndTypingReachTheLogic() {
    QVERIFY(Choose(PageControl<QComboBox>(kPort), "COM 10"));
    QVERIFY(PageControl<QLineEdit>(kFile)->isEnabled() && PageControl<QPushButton>(kBrowse)->isEnabled());
    QFile file(m_dir.filePath("one.enc"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("A");
    file.close();
    PageControl<QProgressBar>(kProgress)->setValue(40);
    QTest::keyClicks(PageControl<QLineEdit>(kFile), file.fileName());
    QVERIFY(PageControl<QPushButton>(kProgram)->isEnabled());
    QCOMPARE(PageControl<QProgressBar>(kProgress)->value(), 0);
    // "Search new port" by mouse.
    QTest::mouseClick(PageControl<QPushButton>(kSearch), Qt::LeftButton);
    QCOMPARE(PageControl<QComboBox>(kPort)->currentIndex(), 0);
  }

  // Each frame's top line runs through its title, and the controls the
  // template places in a frame lie below that line, inside the frame.
  void groupBoxesHoldTheirControlsWithTheTitleOnTheLine() {
    QWidget* pages[] = {&Page(), m_window->Version()};
    int framesChecked = 0, controlsInside = 0;
    for (QWidget* page : pages) {
      for (QGroupBox* box : page->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        QRect frame = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, box);
        QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        QVERIFY2(title.top() < frame.top() && frame.top() < title.bottom(), qPrintable(box->title()));
        ++framesChecked;
        QRect frameOnPage = frame.translated(box->pos());
        for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
          if (control == box || !box->geometry().contains(control->geometry())) continue;
          QVERIFY2(control->y() > frameOnPage.top(), qPrintable(box->title() + " / " + control->objectName()));
          ++controlsInside;
        }
      }
    }
    QCOMPARE(framesChecked, 4);
    QVERIFY(controlsInside >= 6);
  }

  void enterAndEscapeKeepTheWindowOpen() {
    auto* port = PageControl<QComboBox>(kPort);
    port->setFocus();
    QTest::keyClick(port, Qt::Key_Escape);
    QTest::keyClick(port, Qt::Key_Return);
    QTest::keyClick(&Window(), Qt::Key_Escape);
    QVERIFY(Window().isVisible());
  }

  // As in a Windows dialog, Return and Enter press the push button that has
  // the keyboard.
  void returnAndEnterPressTheFocusedButton() {
    auto* port = PageControl<QComboBox>(kPort);
    auto* search = PageControl<QPushButton>(kSearch);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      QVERIFY(Choose(port, "COM 10"));
      search->setFocus();
      QTest::keyClick(search, key);
      QCOMPARE(port->currentIndex(), 0);  // the list was filled anew
    }
    QVERIFY(Window().isVisible());
  }

  // As a Windows message box does, Ctrl+C copies the box: caption, text
  // (its own line feed kept) and buttons, each after a line of dashes.
  void ctrlCCopiesTheBox() {
    std::unique_ptr<QMessageBox> box = ui::MakeMessageBox(&Page(), "Update_AVR() = -1\n", ui::MessageIcon::Exclamation);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QGuiApplication::clipboard()->clear();
    // The key goes where a person's would: to the box's button with the keyboard.
    QWidget* focused = box->focusWidget() ? box->focusWidget() : box.get();
    QTest::keyClick(focused, Qt::Key_C, Qt::ControlModifier);
    const QString rule = "---------------------------\n";
    QCOMPARE(QGuiApplication::clipboard()->text(),
             rule + ui::ApplicationName() + "\n" + rule + "Update_AVR() = -1\n\n" + rule + "OK   \n" + rule);
    QVERIFY(box->isVisible());
  }

  void versionPageAsTheTemplateMakesIt() {
    m_window->Tabs()->setCurrentIndex(1);
    QWidget* version = m_window->Version();
    auto* text = Control<QLabel>(version, 1008);
    QCOMPARE(text->text(), QString("Vers.: 1.1.2.3\n(15.03.2007)"));
    QVERIFY(text->alignment() & Qt::AlignHCenter);
    QVERIFY(text->isVisible());
    QStringList frames;
    for (auto* box : version->findChildren<QGroupBox*>()) frames << box->title();
    QCOMPARE(frames, QStringList({"PC program"}));
    auto* picture = Control<QLabel>(version, 1012);
    QVERIFY(picture->isVisible());
    QCOMPARE(picture->pixmap().size(), QSize(300, 63));
    for (int id : {1009, 1010}) QVERIFY(!Control<QLabel>(version, id)->isVisible());
  }

  // The close box ends the modal run, but not while the window is disabled;
  // the pump is installed only while the window runs.
  void theModalRunEndsOnCloseAndPumpsMeanwhile() {
    bool pumpWhileRunning = false, refusedWhileDisabled = false;
    QTimer::singleShot(0, &Window(), [&] {
      pumpWhileRunning = platform::HasPumpHook();
      Window().setEnabled(false);
      Window().close();
      refusedWhileDisabled = Window().isVisible();
      Window().setEnabled(true);
      Window().close();
    });
    m_window->dialog.DoModal();
    QVERIFY(pumpWhileRunning);
    QVERIFY(refusedWhileDisabled);
    QVERIFY(!Window().isVisible());
    QVERIFY(!platform::HasPumpHook());
  }

  void waitsRunTheEventLoopWithoutSpinning() {
    bool delivered = false, waitedLongEnough = false;
    QTimer::singleShot(0, &Window(), [&] {
      QTimer::singleShot(20, &Window(), [&] { delivered = true; });
      auto start = platform::Clock::now();
      platform::WaitPumping(start + std::chrono::milliseconds(150));
      waitedLongEnough = platform::Clock::now() - start >= std::chrono::milliseconds(150);
      Window().close();
    });
    m_window->dialog.DoModal();
    QVERIFY2(delivered, "events are delivered while the link waits");
    QVERIFY(waitedLongEnough);
  }

  // Cancel during the wait, clicked as a user can reach it while the main
  // window runs modally and is disabled.
  void cancelDuringTheWaitIsReachable() {
    test_support::SimulatedDevice device({.silentHandshake = true}, kSimPort);
    QVERIFY(device.Ready());
    QVERIFY(Choose(PageControl<QComboBox>(kPort), QString("COM %1").arg(kSimPort)));
    QFile file(m_dir.filePath("update.enc"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0003AABBCC0002DDEE");
    file.close();
    PageControl<QLineEdit>(kFile)->setText(file.fileName());
    bool clicked = false, cancelReachable = false, mainDisabled = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
      QDialog* message = StateMessage();
      if (!message || clicked || device.Sim().HandshakeRequestsSeen() < 3) return;
      QCOMPARE(message->windowTitle(), QString("Start Update"));
      mainDisabled = !Window().isEnabled();
      clicked = true;
      cancelReachable = ClickCancelAsTheUserCan(*message, Window());
    });
    watch.start(10);
    QTimer::singleShot(0, &Window(), [&] {
      QTest::mouseClick(PageControl<QPushButton>(kProgram), Qt::LeftButton);
      Window().close();
    });
    m_window->dialog.DoModal();
    watch.stop();
    QVERIFY(clicked);
    QVERIFY(mainDisabled);
    QVERIFY2(cancelReachable, "a user's click could not reach Cancel");
    QVERIFY(!StateMessage());
    QVERIFY(!m_window->dialog.TabCtrl().ComPage().Link().IsOpen());
  }

  void dialogUnitsScaleWithTheFont_data() {
    QTest::addColumn<int>("averageWidth");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("classic 6x13") << 6 << 13 << QRect(7, 7, 337, 184) << QRect(11, 11, 506, 299);
    QTest::newRow("wider 7x16") << 7 << 16 << QRect(90, 24, 84, 12) << QRect(158, 48, 147, 24);
    QTest::newRow("rounding") << 5 << 13 << QRect(1, 1, 2, 3) << QRect(1, 2, 3, 5);
  }
  void dialogUnitsScaleWithTheFont() {
    QFETCH(int, averageWidth);
    QFETCH(int, height);
    QFETCH(QRect, units);
    QFETCH(QRect, pixels);
    QCOMPARE(ui::DialogUnits(averageWidth, height).ToPixels(units), pixels);
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
