// The main window, its tab host, the COM Port page's lists and enabling
// rules (no device needed) and the Version page.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <optional>

#include "debuglog/debug_log.h"
#include "platform/message_pump.h"
#include "ui/dialog_units.h"
#include "ui/open_file_dialog.h"
#include "ui/quorlen_dlg.h"
#include "window_test_support.h"

namespace {

QString MakeFifo(const QTemporaryDir& dir, const QString& name) {
  QString path = dir.filePath(name);
  if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0) qFatal("cannot make a named pipe");
  return path;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
  QString path = dir.filePath(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(content);
  return path;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  LogMirrorsOnFreePorts m_freePorts;  // the "Debug" box switches the mirrors on
  C_Debug_Log m_log;
  std::optional<CQuorlenDlg> m_window;
  QTemporaryDir m_dir;

  CQuorlenDlg& Window() { return *m_window; }
  CProperty_COM_port& Page() { return m_window->TabCtrl().ComPage(); }
  template <class W>
  W* PageControl(int id) {
    return Control<W>(Page(), id);
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    m_log.SetDirectory(m_dir.path().toStdString());
  }

  void init() {
    m_window.emplace(m_log);
    Page().SetPortEnumerator([](std::vector<unsigned>& ports) { ports = {10, 3, 3, 0}; });
    Page().OnButton_SearchNewPort();
    Window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window()));
  }

  void cleanup() {
    m_log.EnableOutputs(false, false, false, false);
    ui::SetUpdateFileChooser({});
    m_window.reset();
  }

  void opensFixedAtTheScreenCornerOnTheComPortTab() {
    QCOMPARE(Window().windowTitle(), QString("Veltrona"));
    QCOMPARE(Window().pos(), QGuiApplication::primaryScreen()->geometry().topLeft());
    QCOMPARE(Window().minimumSize(), Window().maximumSize());
    QVERIFY(!(Window().windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(Window().windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!Window().windowIcon().isNull());

    CTabCtrl_new& tabs = Window().TabCtrl();
    QCOMPARE(tabs.TabBar().count(), 2);
    QCOMPARE(tabs.TabBar().tabText(0), QString("COM Port"));
    QCOMPARE(tabs.TabBar().tabText(1), QString("Version"));
    QCOMPARE(tabs.TabBar().currentIndex(), 0);
    QCOMPARE(tabs.CurrentPage(), 0);
    QVERIFY(Page().isVisible() && Page().isEnabled());
    QVERIFY(!tabs.VersionPage().isVisible() && !tabs.VersionPage().isEnabled());
  }

  void tabHostFitsThePagesIntoItsDisplayArea() {
    CTabCtrl_new& tabs = Window().TabCtrl();
    ui::DialogUnits units(Window().font());
    QCOMPARE(tabs.pos(), QPoint(units.ToPixelsX(7), units.ToPixelsY(7)));
    QRect display = tabs.AdjustRect(false, tabs.geometry());
    QCOMPARE(Page().geometry(), display);
    QCOMPARE(tabs.VersionPage().geometry(), display);
    QCOMPARE(display.size(), QSize(tabs.MaxPageWidth(), tabs.MaxPageHeight()));
    QCOMPARE(display.size(), Page().size());
    QVERIFY2(Window().rect().contains(tabs.geometry()), "the tab host fits the window");
  }

  void switchingTabsSwapsThePagesAndRefreshesTheDebugBox() {
    CTabCtrl_new& tabs = Window().TabCtrl();
    auto* debug = PageControl<QCheckBox>(kDebug);
    debug->setChecked(true);

    tabs.TabBar().setCurrentIndex(1);
    QVERIFY(!Page().isVisible() && !Page().isEnabled());
    QVERIFY(tabs.VersionPage().isVisible() && tabs.VersionPage().isEnabled());
    QCOMPARE(tabs.CurrentPage(), 1);

    tabs.TabBar().setCurrentIndex(0);
    QVERIFY(Page().isVisible() && Page().isEnabled());
    QVERIFY(!tabs.VersionPage().isVisible());
    bool text = false, data = false, textSocket = false, dataSocket = false;
    m_log.GetOutputs(text, data, textSocket, dataSocket);
    QCOMPARE(debug->isChecked(), text);

    // Clicking the selected tab again changes nothing.
    tabs.TabBar().setCurrentIndex(0);
    QVERIFY(Page().isVisible());
    QCOMPARE(tabs.CurrentPage(), 0);
  }

  void debugBoxIsHiddenUntilCtrlShiftDAndSwitchesAllOutputs() {
    auto* debug = PageControl<QCheckBox>(kDebug);
    QVERIFY(!debug->isVisible());
    QTest::keyClick(PageControl<QComboBox>(kPort), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(debug->isVisible());

    QTest::mouseClick(debug, Qt::LeftButton);
    QVERIFY(debug->isChecked());
    bool outputs[4] = {false, false, false, false};
    QCOMPARE(m_log.GetOutputs(outputs[0], outputs[1], outputs[2], outputs[3]), 0);
    // One switch for all four outputs (the mirrors may fail to listen).
    QVERIFY(outputs[0]);
    QVERIFY(outputs[1]);
    // The box follows the text log file switch whenever the page is shown.
    Window().TabCtrl().TabBar().setCurrentIndex(1);
    Window().TabCtrl().TabBar().setCurrentIndex(0);
    QCOMPARE(debug->isChecked(), outputs[0]);

    QTest::mouseClick(debug, Qt::LeftButton);
    bool text = true, data = true, textSocket = true, dataSocket = true;
    QCOMPARE(m_log.GetOutputs(text, data, textSocket, dataSocket), 0);
    QVERIFY(!text && !data && !textSocket && !dataSocket);
  }

  void freshPageState() {
    auto* port = PageControl<QComboBox>(kPort);
    auto* baud = PageControl<QComboBox>(kBaud);
    auto* type = PageControl<QComboBox>(kDeviceType);
    QCOMPARE(port->currentText(), QString(" - select port - "));
    QCOMPARE(port->currentData().toInt(), 0);
    QCOMPARE(baud->currentText(), QString("38400"));
    QCOMPARE(Items(baud), QString("110 300 1200 2400 4800 9600 19200 38400 57600 115200 230400 460800 921600")
                              .split(' '));
    QCOMPARE(ItemData(baud).at(10), 230400);
    QCOMPARE(Items(type), QStringList({"unknown", "Istrel"}));
    QCOMPARE(ItemData(type), QList<int>({0, 1}));
    QCOMPARE(type->currentIndex(), 0);
    QVERIFY(!type->isVisible());

    for (int id : {kFile, kBrowse, kProgress, kProgram}) QVERIFY2(!ui::FindControl(Page(), id)->isEnabled(), qPrintable(QString::number(id)));
    for (int id : {kPort, kBaud, kSearch}) QVERIFY(ui::FindControl(Page(), id)->isEnabled());
    QCOMPARE(PageControl<QProgressBar>(kProgress)->minimum(), 0);
    QCOMPARE(PageControl<QProgressBar>(kProgress)->maximum(), 100);
    QCOMPARE(PageControl<QProgressBar>(kProgress)->value(), 0);
    QCOMPARE(PageControl<QLabel>(kVersion)->text(), QString());
    QCOMPARE(PageControl<QLabel>(kDevice)->text(), QString());
    QCOMPARE(PageControl<QPushButton>(kProgram)->text(), QString("Program"));
    QCOMPARE(Control<QGroupBox>(Page(), 1008)->title(), QString("1. Select serial port for update"));
  }

  // Each frame's top line runs through its title, and the controls the
  // template places in a frame lie below that line, inside the frame.
  void groupBoxesHoldTheirControlsWithTheTitleOnTheLine() {
    QWidget* pages[] = {&Page(), &Window().TabCtrl().VersionPage()};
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

  void portListIsSortedWithDuplicatesKeptAndZeroLeftOut() {
    auto* port = PageControl<QComboBox>(kPort);
    QCOMPARE(Items(port), QStringList({" - select port - ", "COM 3", "COM 3", "COM 10"}));
    QCOMPARE(ItemData(port), QList<int>({0, 3, 3, 10}));
    QVERIFY(!port->itemData(1, Qt::ToolTipRole).toString().isEmpty());
  }

  void enablingRulesOfListsFileFieldAndProgram() {
    auto* port = PageControl<QComboBox>(kPort);
    auto* baud = PageControl<QComboBox>(kBaud);
    auto* file = PageControl<QLineEdit>(kFile);
    auto* browse = PageControl<QPushButton>(kBrowse);
    auto* program = PageControl<QPushButton>(kProgram);
    auto* progress = PageControl<QProgressBar>(kProgress);

    QVERIFY(Choose(port, "COM 10"));
    QVERIFY(file->isEnabled() && browse->isEnabled());
    QVERIFY(!program->isEnabled());

    // The file field: a typed path is checked on every change.
    const struct { const char* name; QString path; bool programEnabled; } cases[] = {
        {"one byte", WriteFile(m_dir, "one.enc", "A"), true},
        {"empty file", WriteFile(m_dir, "empty.enc", ""), false},
        {"folder", m_dir.path(), false},
        {"missing file", m_dir.filePath("missing.enc"), false},
        {"named pipe without a writer", MakeFifo(m_dir, "pipe.enc"), false},  // and no frozen window
        {"empty text", QString(), false},
    };
    for (const auto& c : cases) {
      progress->setValue(40);
      file->clear();
      QTest::keyClicks(file, c.path);
      QVERIFY2(program->isEnabled() == c.programEnabled, c.name);
      QVERIFY2(progress->value() == 0, c.name);
    }

    // Back to the placeholder: file and Browse go, "Program" stays as it was,
    // and pressing it then does nothing at all.
    file->setText(WriteFile(m_dir, "one.enc", "A"));
    QVERIFY(program->isEnabled());
    QVERIFY(Choose(port, " - select port - "));
    QVERIFY(!file->isEnabled() && !browse->isEnabled());
    QVERIFY(program->isEnabled());
    MessageRecorder messages;
    QTest::mouseClick(program, Qt::LeftButton);
    QVERIFY(messages.entries.empty());
    QVERIFY(!MessageRecorder::StateMessageUp());
    QVERIFY(Window().isEnabled());

    // "Search new port" selects the placeholder and leaves every state.
    QVERIFY(Choose(port, "COM 3"));
    QVERIFY(Choose(baud, "9600"));
    QVERIFY(file->isEnabled());
    QTest::mouseClick(PageControl<QPushButton>(kSearch), Qt::LeftButton);
    QCOMPARE(port->currentIndex(), 0);
    QVERIFY(file->isEnabled() && browse->isEnabled() && program->isEnabled());
  }

  void browseWritesThePathAndEnablesProgram() {
    QVERIFY(Choose(PageControl<QComboBox>(kPort), "COM 3"));
    auto* file = PageControl<QLineEdit>(kFile);
    auto* program = PageControl<QPushButton>(kProgram);

    ui::SetUpdateFileChooser([](QWidget*) { return std::optional<QString>(); });
    QTest::mouseClick(PageControl<QPushButton>(kBrowse), Qt::LeftButton);
    QCOMPARE(file->text(), QString());
    QVERIFY(!program->isEnabled());

    // Even an empty file: the press reports it.
    QString empty = WriteFile(m_dir, "chosen.enc", "");
    ui::SetUpdateFileChooser([empty](QWidget*) { return std::optional<QString>(empty); });
    QTest::mouseClick(PageControl<QPushButton>(kBrowse), Qt::LeftButton);
    QCOMPARE(file->text(), empty);
    QVERIFY(program->isEnabled());

    // The same file chosen again is checked again: the bar goes back to 0.
    auto* progress = PageControl<QProgressBar>(kProgress);
    progress->setValue(100);
    QTest::mouseClick(PageControl<QPushButton>(kBrowse), Qt::LeftButton);
    QCOMPARE(file->text(), empty);
    QCOMPARE(progress->value(), 0);
    QVERIFY(program->isEnabled());
  }

  void enterAndEscapeOnThePageKeepTheWindowOpen() {
    auto* port = PageControl<QComboBox>(kPort);
    port->setFocus();
    QTest::keyClick(port, Qt::Key_Escape);
    QTest::keyClick(port, Qt::Key_Return);
    QVERIFY(Window().isVisible());
  }

  void versionPageTexts() {
    C_Version& version = Window().TabCtrl().VersionPage();
    Window().TabCtrl().TabBar().setCurrentIndex(1);
    auto* text = Control<QLabel>(version, 1008);
    QCOMPARE(text->text(), QString("Vers.: 1.1.2.3\n(15.03.2007)"));
    QVERIFY(text->alignment() & Qt::AlignHCenter);
    QVERIFY(text->isVisible());
    QStringList frames;
    for (auto* box : version.findChildren<QGroupBox*>()) frames << box->title();
    QCOMPARE(frames, QStringList({"PC program"}));
    auto* picture = Control<QLabel>(version, 1012);
    QVERIFY(picture->isVisible());
    QCOMPARE(picture->pixmap().size(), QSize(300, 63));
    for (int id : {1009, 1010}) {
      auto* link = Control<QLabel>(version, id);
      QVERIFY(!link->isVisible());
      QVERIFY(link->text().startsWith("https://"));
    }
  }

  void closingEndsTheRunAndRemovesThePump() {
    QVERIFY(platform::HasPumpHook());
    QTimer::singleShot(0, &Window(), [this] { Window().close(); });
    Window().exec();
    QVERIFY(!Window().isVisible());
    QVERIFY(!platform::HasPumpHook());
  }

  void waitsRunTheEventLoopWithoutSpinning() {
    bool delivered = false;
    QTimer::singleShot(20, &Window(), [&] { delivered = true; });
    auto start = platform::Clock::now();
    platform::WaitPumping(start + std::chrono::milliseconds(150));
    QVERIFY2(delivered, "events are delivered while the link waits");
    QVERIFY(platform::Clock::now() - start >= std::chrono::milliseconds(150));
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
