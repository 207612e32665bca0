// The COM Port page against the real diagnostic log: the "Debug" box and the
// log's four outputs, and the page's own lines in the text log file during
// real updates against the simulated bootloader (COM7 on a pseudo-terminal).
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

#include "debuglog/debug_log.h"
#include "debuglog/debug_log_probe.h"
#include "tests/support/simulated_device.h"
#include "ui/quorlen_dlg.h"
#include "window_test_support.h"

namespace {

constexpr int kSimPort = 7;
const QByteArray kTwoFrames = "0003AABBCC0002DDEE";


struct Outputs {
  bool textFile = false, dataFile = false, textSocket = false, dataSocket = false;
  bool operator==(const Outputs&) const = default;
};

// Every time stamp at the start of a line ("07:05:09,045") masked, so a
// log's text can be compared whole.
QString MaskTimes(const QString& text) {
  static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d,\\d\\d\\d \\| "),
                                        QRegularExpression::MultilineOption);
  return QString(text).replace(stamp, QStringLiteral("hh:mm:ss,mmm | "));
}

// The page's entries (source 9), each with its time stamp masked. An entry
// whose text holds a line feed runs on over the next line of the file.
QStringList PageEntries(const QString& logText) {
  static const QRegularExpression entryStart(QStringLiteral("^hh:mm:ss,mmm \\| "));
  QStringList entries;
  bool inPageEntry = false;
  QString text = MaskTimes(logText);
  if (text.endsWith('\n')) text.chop(1);  // the last line's own line feed
  for (const QString& line : text.split('\n')) {
    if (entryStart.match(line).hasMatch()) {
      inPageEntry = line.contains(QLatin1String(" | S:009 | "));
      if (inPageEntry) entries << line;
    } else if (inPageEntry) {
      entries.last() += '\n' + line;
    }
  }
  return entries;
}

QString PageLine(const QString& text) { return "hh:mm:ss,mmm | L:4 | S:009 | " + text; }

}  // namespace

class PageLogTest : public QObject {
  Q_OBJECT

 private:
  LogMirrorsOnFreePorts m_freePorts;
  QTemporaryDir m_dir;
  std::optional<C_Debug_Log> m_log;
  std::optional<test_support::SimulatedDevice> m_device;
  std::optional<CQuorlenDlg> m_window;

  CProperty_COM_port& Page() { return m_window->TabCtrl().ComPage(); }
  template <class W>
  W* PageControl(int id) {
    return Control<W>(Page(), id);
  }

  void OpenWindow() {
    m_window.emplace(*m_log);
    // As the program runs it (exec): input outside it and its own windows is blocked.
    m_window->setWindowModality(Qt::ApplicationModal);
    Page().SetPortEnumerator([](std::vector<unsigned>& ports) { ports = {kSimPort}; });
    Page().OnButton_SearchNewPort();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(&*m_window));
  }

  void ShowTab(int index) { m_window->TabCtrl().TabBar().setCurrentIndex(index); }

  Outputs CurrentOutputs() {
    Outputs o;
    if (m_log->GetOutputs(o.textFile, o.dataFile, o.textSocket, o.dataSocket) != 0) qFatal("the log has no worker");
    return o;
  }

  QString LogFile(const char* name) const { return m_dir.filePath(name); }
  QString ReadLogFile(const char* name) {
    if (!DebugLogProbe::WaitUntilWritten(*m_log)) qWarning("the log worker did not catch up");
    QFile file(LogFile(name));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<no file>");
    return QString::fromLatin1(file.readAll());
  }

  sim::BootloaderSim& StartSim(sim::SimOptions options) {
    return StartSimulatedDevice(m_device, std::move(options), kSimPort);
  }

  QString UpdateFile(const QByteArray& content) { return WriteUpdateFile(m_dir, content); }

  void Program(const QString& baud, const QString& file) { QVERIFY(PressProgram(Page(), kSimPort, baud, file)); }

  // Only the text log file, started afresh for one case.
  void LogToTextFileOnly() {
    m_log->EnableOutputs(false, false, false, false);
    QFile::remove(LogFile("debug_log.txt"));
    m_log->EnableOutputs(true, false, false, false);
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    m_log.emplace();
    QCOMPARE(m_log->SetDirectory(m_dir.path().toStdString()), 0);
    QCOMPARE(m_log->SetMaxLevel(5), 0);
  }

  void init() { OpenWindow(); }

  void cleanup() {
    m_window.reset();
    m_device.reset();
    m_log->EnableOutputs(false, false, false, false);
    QFile::remove(LogFile("debug_log.txt"));
    QFile::remove(LogFile("debug_log.bin"));
  }

  void cleanupTestCase() { m_log.reset(); }

  // Outputs switched on before the window opens (VELTRONA_DEBUG at start-up)
  // show in the box from the first look at the page.
  void debugBoxShowsOutputsOnAtStartUp() {
    m_window.reset();
    m_log->EnableOutputs(true, true, true, true);
    OpenWindow();
    QVERIFY(PageControl<QCheckBox>(kDebug)->isChecked());
  }

  void debugBoxFollowsTheTextFileWhenThePageIsShown_data() {
    QTest::addColumn<bool>("textFile");
    QTest::addColumn<bool>("dataFile");
    QTest::addColumn<bool>("textSocket");
    QTest::addColumn<bool>("dataSocket");
    QTest::newRow("all off") << false << false << false << false;
    QTest::newRow("text file only") << true << false << false << false;
    QTest::newRow("all but the text file") << false << true << true << true;
    QTest::newRow("all on") << true << true << true << true;
  }
  void debugBoxFollowsTheTextFileWhenThePageIsShown() {
    QFETCH(bool, textFile);
    QFETCH(bool, dataFile);
    QFETCH(bool, textSocket);
    QFETCH(bool, dataSocket);
    auto* debug = PageControl<QCheckBox>(kDebug);
    debug->setChecked(!textFile);
    m_log->EnableOutputs(textFile, dataFile, textSocket, dataSocket);

    ShowTab(1);
    QCOMPARE(debug->isChecked(), !textFile);  // hiding the page does not ask the log
    ShowTab(0);
    QCOMPARE(debug->isChecked(), textFile);
    QVERIFY2(!debug->isVisible(), "showing the page leaves the box hidden");
    QCOMPARE(CurrentOutputs(), (Outputs{textFile, dataFile, textSocket, dataSocket}));
  }

  // Coming back from the task bar is not a showing of the page.
  void debugBoxKeepsItsStateWhenTheWindowIsRestored() {
    auto* debug = PageControl<QCheckBox>(kDebug);
    QVERIFY(!debug->isChecked());
    m_log->EnableOutputs(true, false, false, false);
    m_window->setWindowState(Qt::WindowMinimized);
    m_window->setWindowState(Qt::WindowNoState);
    QVERIFY(!debug->isChecked());
    ShowTab(1);
    ShowTab(0);
    QVERIFY(debug->isChecked());
  }

  void debugBoxSwitchesAllFourOutputsAtOnce() {
    auto* debug = PageControl<QCheckBox>(kDebug);
    QVERIFY(!debug->isVisible());
    QTest::keyClick(PageControl<QComboBox>(kPort), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(debug->isVisible());

    QTest::mouseClick(debug, Qt::LeftButton);
    QVERIFY(debug->isChecked());
    QCOMPARE(CurrentOutputs(), (Outputs{true, true, true, true}));
    for (bool textMirror : {true, false}) {
      QVERIFY(DebugLogProbe::WaitForMirrorState(*m_log, textMirror, 1));
      std::uint16_t port = DebugLogProbe::MirrorPort(*m_log, textMirror);
      QVERIFY2(port != 0 && port != 23 && port != 24, "the mirrors listen where the test told them");
    }
    // One call opens each file once: each holds the single line feed of
    // its opening and nothing else.
    QCOMPARE(ReadLogFile("debug_log.txt"), QString("\n"));
    QCOMPARE(ReadLogFile("debug_log.bin"), QString("\n"));

    // The keyboard switches the box as the mouse does.
    debug->setFocus();
    QTest::keyClick(debug, Qt::Key_Space);
    QVERIFY(!debug->isChecked());
    QCOMPARE(CurrentOutputs(), Outputs{});

    // Back on through the box, and the page shown again keeps it on.
    QTest::mouseClick(debug, Qt::LeftButton);
    ShowTab(1);
    ShowTab(0);
    QVERIFY(debug->isChecked());
    QCOMPARE(CurrentOutputs(), (Outputs{true, true, true, true}));
  }

  // A whole successful update, read back from the text log file: the page's
  // lines between the link's, in the order the steps run.
  void successfulUpdateLogsEachStepInOrder() {
    StartSim({.major = 1, .minor = 5, .deviceId = 1});
    LogToTextFileOnly();
    MessageRecorder messages;
    QString update = UpdateFile(kTwoFrames);
    Program("115200", update);
    QCOMPARE(messages.Texts(), QStringList({"Programming successful"}));

    const QString expected = QStringList({
        "",
        "hh:mm:ss,mmm | L:4 | S:030 | COM_Open(COM7, 115200)",
        PageLine("OnButton_Program() - waiting for BootLoader"),
        "hh:mm:ss,mmm | L:4 | S:030 | COM_SynchroniseBootloader()",
        "hh:mm:ss,mmm | L:2 | S:020 | ~COM_SynchroniseBootloader()",
        PageLine("OnButton_Program() - send update"),
        "hh:mm:ss,mmm | L:4 | S:030 | COM_UpdateAVR(" + update + ")",
        "hh:mm:ss,mmm | L:4 | S:030 | COM_UpdateAVR() - send frame 0 (0, 0x0003)",
        "hh:mm:ss,mmm | L:4 | S:030 | COM_UpdateAVR() - send frame 1 (5, 0x0002)",
        "hh:mm:ss,mmm | L:4 | S:030 | ~COM_UpdateAVR() - done",
        PageLine("~OnButton_Program() - finished (Programming successful)"),
        "",
    }).join('\n');
    QCOMPARE(MaskTimes(ReadLogFile("debug_log.txt")), expected);
  }

  // The page's own lines for each way a press ends.
  void pageLinesForEachOutcome_data() {
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("lines");
    const QString waiting = PageLine("OnButton_Program() - waiting for BootLoader");
    const QString sending = PageLine("OnButton_Program() - send update");
    auto finished = [](const QString& message) { return PageLine("~OnButton_Program() - finished (" + message + ")"); };
    QTest::newRow("accepted after a resend") << "115200" << "22,11,11" << kTwoFrames
                                             << QStringList({waiting, sending, finished("Programming successful")});
    QTest::newRow("bootloader hanging") << "115200" << "FE" << kTwoFrames
                                        << QStringList({waiting, sending, finished("Error: BootLoader is hanging!")});
    QTest::newRow("too many errors")
        << "115200" << "22,22,22,22" << kTwoFrames
        << QStringList({waiting, sending, finished("Error: No or wrong response from target device!")});
    QTest::newRow("not a valid device") << "115200" << "11,33" << kTwoFrames
                                        << QStringList({waiting, sending, finished("Error: this is not a valid device!")});
    QTest::newRow("format error") << "115200" << "" << QByteArray("0200AA")
                                  << QStringList({waiting, sending, finished("Error: Format error in update file!")});
    // No closing line on these ways out.
    QTest::newRow("one-byte file") << "115200" << "" << QByteArray("A") << QStringList({waiting, sending});
  }
  void pageLinesForEachOutcome() {
    QFETCH(QString, baud);
    QFETCH(QString, script);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    StartSim({.responseScript = script.toStdString()});
    LogToTextFileOnly();
    MessageRecorder messages;
    Program(baud, UpdateFile(file));
    QCOMPARE(messages.entries.size(), std::size_t(1));
    QCOMPARE(PageEntries(ReadLogFile("debug_log.txt")), lines);
  }

  // A device that goes away mid-transfer: the closing line carries the
  // message the user reads.
  void deviceGoneMidTransferLogsTheCode() {
    StartSim({.responseScript = "d1000:11"});
    LogToTextFileOnly();
    bool unplugged = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
      if (unplugged || !m_device || m_device->Sim().ReceivedFrames().empty()) return;
      unplugged = true;
      m_device.reset();
    });
    watch.start(10);
    MessageRecorder messages;
    Program("115200", UpdateFile(kTwoFrames));
    watch.stop();
    QVERIFY(unplugged);
    // The link cannot ask a vanished port for its input queue: -8.
    QCOMPARE(messages.Texts(), QStringList({"Error: connection to the device lost!"}));
    QStringList entries = PageEntries(ReadLogFile("debug_log.txt"));
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.last(), PageLine("~OnButton_Program() - finished (Error: connection to the device lost!)"));
  }

  void cancelDuringTheWaitLogsOnlyTheWait() {
    auto& device = StartSim({.silentHandshake = true});
    LogToTextFileOnly();
    bool clicked = false, cancelReachable = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
      QDialog* message = MessageRecorder::StateMessage();
      if (!message || clicked || device.HandshakeRequestsSeen() < 2) return;
      clicked = true;
      cancelReachable = ClickCancelAsTheUserCan(*message, *m_window);
    });
    watch.start(10);
    MessageRecorder messages;
    Program("115200", UpdateFile(kTwoFrames));
    watch.stop();
    QVERIFY(clicked);
    QVERIFY2(cancelReachable, "a user's click could not reach Cancel");
    QVERIFY(messages.entries.empty());
    QCOMPARE(PageEntries(ReadLogFile("debug_log.txt")),
             QStringList({PageLine("OnButton_Program() - waiting for BootLoader")}));
  }

  // Istrel's wake-up bytes go out after the open and before the waiting line.
  void istrelWakeUpComesBetweenTheOpenAndTheWaitingLine() {
    StartSim({});
    LogToTextFileOnly();
    auto* type = PageControl<QComboBox>(kDeviceType);
    type->setCurrentIndex(type->findText("Istrel"));
    MessageRecorder messages;
    Program("115200", UpdateFile(kTwoFrames));
    QCOMPARE(messages.Texts(), QStringList({"Programming successful"}));
    QStringList lines = MaskTimes(ReadLogFile("debug_log.txt")).split('\n');
    int open = lines.indexOf("hh:mm:ss,mmm | L:4 | S:030 | COM_Open(COM7, 115200)");
    int wakeUp = lines.indexOf("hh:mm:ss,mmm | L:4 | S:030 | COM_SendBuffer()");
    int sent = lines.indexOf("hh:mm:ss,mmm | L:4 | S:030 | ~COM_SendBuffer()");
    int waiting = lines.indexOf(PageLine("OnButton_Program() - waiting for BootLoader"));
    QVERIFY2(open >= 0 && wakeUp > open && sent > wakeUp && waiting > sent, qPrintable(lines.join('\n')));
    QCOMPARE(lines.count("hh:mm:ss,mmm | L:4 | S:030 | COM_SendBuffer()"), 1);
  }
};

QTEST_MAIN(PageLogTest)
#include "page_log_test.moc"
