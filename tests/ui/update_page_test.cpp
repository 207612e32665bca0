// The interactive update through the real window against the simulated
// bootloader, mapped as COM7 on a pseudo-terminal.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>
#include <string>

#include "debuglog/debug_log.h"
#include "link/bootloader_info.h"
#include "tests/support/simulated_device.h"
#include "ui/quorlen_dlg.h"
#include "ui/transfer_result_message.h"
#include "window_test_support.h"

namespace {

constexpr int kSimPort = 7;
const QString kTwoFrames = "0003AABBCC0002DDEE";


int Count(const sim::Bytes& bytes, const sim::Bytes& pattern) {
  int count = 0;
  for (std::size_t i = 0; i + pattern.size() <= bytes.size(); ++i) {
    if (std::equal(pattern.begin(), pattern.end(), bytes.begin() + i)) ++count;
  }
  return count;
}

}  // namespace

class UpdatePageTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  C_Debug_Log m_log;
  std::optional<test_support::SimulatedDevice> m_device;
  std::optional<CQuorlenDlg> m_window;

  CProperty_COM_port& Page() { return m_window->TabCtrl().ComPage(); }
  template <class W>
  W* PageControl(int id) {
    return Control<W>(Page(), id);
  }

  sim::BootloaderSim& StartSim(sim::SimOptions options) {
    return StartSimulatedDevice(m_device, std::move(options), kSimPort);
  }

  QString UpdateFile(const QByteArray& content) { return WriteUpdateFile(m_dir, content); }

  void Program(const QString& baud, const QString& file) { QVERIFY(PressProgram(Page(), kSimPort, baud, file)); }

 private slots:
  void initTestCase() { QVERIFY(m_dir.isValid()); }

  void init() {
    m_window.emplace(m_log);
    // As the program runs it (exec): input outside it and its own windows is blocked.
    m_window->setWindowModality(Qt::ApplicationModal);
    Page().SetPortEnumerator([](std::vector<unsigned>& ports) { ports = {kSimPort}; });
    Page().OnButton_SearchNewPort();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(&*m_window));
  }

  void cleanup() {
    m_window.reset();
    m_device.reset();
  }

  void fullUpdateEndsInSuccessWithTheBarAtHundred() {
    // Slow answers, so the transfer is seen from the event loop it runs.
    auto& device = StartSim({.powerCycleRequests = 3, .responseScript = "d150:11,d150:11"});
    MessageRecorder messages;
    bool stateMessageSeen = false, blockedWhileStateMessage = true;
    int transferTicks = 0, transferTicksEnabled = 0;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
      if (MessageRecorder::StateMessageUp()) {
        stateMessageSeen = true;
        blockedWhileStateMessage = blockedWhileStateMessage && !m_window->isEnabled();
      } else if (QApplication::overrideCursor()) {
        ++transferTicks;
        if (m_window->isEnabled()) ++transferTicksEnabled;
      }
    });
    watch.start(10);

    Program("115200", UpdateFile(kTwoFrames.toLatin1()));
    watch.stop();

    QCOMPARE(messages.Texts(), QStringList({"Programming successful"}));
    const auto& shown = messages.entries.front();
    QCOMPARE(shown.message.icon, ui::MessageIcon::Exclamation);
    QCOMPARE(shown.message.owner->window(), &*m_window);
    QVERIFY2(shown.ownerWindowEnabled && !shown.busyCursor && !shown.stateMessageUp, "the box comes after the work");
    QCOMPARE(PageControl<QProgressBar>(kProgress)->value(), 100);
    QCOMPARE(device.AcceptedImage(), sim::Bytes({0x00, 0x03, 0xAA, 0xBB, 0xCC, 0x00, 0x02, 0xDD, 0xEE}));
    QVERIFY(stateMessageSeen);
    QVERIFY2(blockedWhileStateMessage, "the state message disables the main window");
    QVERIFY(transferTicks > 0);
    QCOMPARE(transferTicksEnabled, 0);
    QVERIFY(m_window->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(Count(device.ReceivedBytes(), {0xFD, 0x07, 0x07, 0xFE}), 0);
  }

  void versionAndDeviceLines_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<QString>("version");
    QTest::newRow("1.05") << 1 << 5 << 1 << "Bootloader version 1.05";
    QTest::newRow("1A.0B") << 0x1A << 0x0B << 99 << "Bootloader version 1A.0B";
  }
  void versionAndDeviceLines() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, deviceId);
    QFETCH(QString, version);
    StartSim({.major = std::uint8_t(major), .minor = std::uint8_t(minor), .deviceId = std::uint8_t(deviceId)});
    MessageRecorder messages;
    Program("115200", UpdateFile(kTwoFrames.toLatin1()));
    QCOMPARE(PageControl<QLabel>(kVersion)->text(), version);
    std::string name;
    FormatDeviceName(deviceId, name);
    QCOMPARE(PageControl<QLabel>(kDevice)->text(), QString::fromStdString(name));
    if (deviceId == 1) QCOMPARE(PageControl<QLabel>(kDevice)->text(), QString("Ardel found"));
  }

  void transferResultsBecomeMessages_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("message");
    QTest::newRow("accepted") << "11,11" << kTwoFrames << "Programming successful";
    QTest::newRow("resend then accepted") << "22,11,11" << kTwoFrames << "Programming successful";
    QTest::newRow("not ready") << "FE" << kTwoFrames << "Error: BootLoader is hanging!";
    QTest::newRow("not ready, not valid") << "33,FE" << kTwoFrames << "Error: BootLoader is hanging!";
    QTest::newRow("too many errors") << "22,22,22,22" << kTwoFrames << "Error: No or wrong response from target device!";
    QTest::newRow("too many errors, not valid") << "33,22,22,22,22" << kTwoFrames
                                               << "Error: No or wrong response from target device!";
    QTest::newRow("accepted, not valid") << "11,33" << kTwoFrames << "Error: this is not a valid device!";
    QTest::newRow("odd file length") << "" << "000" << "Error: Format error in update file!";
    QTest::newRow("frame too long") << "" << "0200AA" << "Error: Format error in update file!";
  }
  void transferResultsBecomeMessages() {
    QFETCH(QString, script);
    QFETCH(QString, image);
    QFETCH(QString, message);
    StartSim({.responseScript = script.toStdString()});
    MessageRecorder messages;
    Program("115200", UpdateFile(image.toLatin1()));
    QCOMPARE(messages.Texts(), QStringList({message}));
  }

  // Results the simulator cannot provoke go through the same table.
  void unnamedResultsShowTheCode() {
    QCOMPARE(ui::TransferResultMessage(-1, false), QString("Update_AVR() = -1\n"));
    QCOMPARE(ui::TransferResultMessage(-8, false), QString("Error: connection to the device lost!"));
    QCOMPARE(ui::TransferResultMessage(-4, false), QString("Update_AVR() = -4\n"));
    QCOMPARE(ui::TransferResultMessage(-8, true), QString("Error: this is not a valid device!"));
    QCOMPARE(ui::TransferResultMessage(-4, true), QString("Error: this is not a valid device!"));
    QCOMPARE(ui::TransferResultMessage(-5, true), QString("Error: can not read update file!"));
    QCOMPARE(ui::TransferResultMessage(-2, false), QString("Error: can not read update file!"));
    QCOMPARE(ui::TransferResultMessage(-7, true), QString("Error: unable to send data!"));
    QCOMPARE(ui::TransferResultMessage(-9, false), QString("Error: No or wrong response from target device!"));
  }

  void everyOfferedRateOpens() {
    // The list's highest rate: the link accepts every rate the page offers.
    StartSim({});
    MessageRecorder messages;
    Program("921600", UpdateFile(kTwoFrames.toLatin1()));
    QCOMPARE(messages.Texts(), QStringList({"Programming successful"}));
  }

  void oneByteFileIsNoValidUpdateFile() {
    auto& device = StartSim({});
    MessageRecorder messages;
    Program("115200", UpdateFile("A"));
    QCOMPARE(messages.Texts(), QStringList({"Error: no valid update file!"}));
    QVERIFY2(!PageControl<QLabel>(kVersion)->text().isEmpty(), "the handshake's lines stay");
    QVERIFY(!messages.entries.front().busyCursor);
    QVERIFY(m_window->isEnabled());
    QVERIFY(device.ReceivedFrames().empty());
  }

  void cancelDuringTheWaitShowsNothingAndKeepsTheTexts() {
    auto& device = StartSim({.silentHandshake = true});
    PageControl<QLabel>(kVersion)->setText("Bootloader version 1.05");
    PageControl<QLabel>(kDevice)->setText("Ardel found");
    MessageRecorder messages;
    bool clicked = false, cancelReachable = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
      QDialog* message = MessageRecorder::StateMessage();
      // A few attempts first, so Cancel lands in the middle of the wait.
      if (!message || clicked || device.HandshakeRequestsSeen() < 3) return;
      QCOMPARE(message->windowTitle(), QString("Start Update"));
      QVERIFY(!m_window->isEnabled());
      clicked = true;
      cancelReachable = ClickCancelAsTheUserCan(*message, *m_window);
    });
    watch.start(10);
    Program("115200", UpdateFile(kTwoFrames.toLatin1()));
    watch.stop();

    QVERIFY(clicked);
    QVERIFY2(cancelReachable, "a user's click could not reach Cancel");
    QVERIFY(messages.entries.empty());
    QVERIFY(!MessageRecorder::StateMessageUp());
    QVERIFY(m_window->isEnabled());
    QCOMPARE(PageControl<QLabel>(kVersion)->text(), QString("Bootloader version 1.05"));
    QCOMPARE(PageControl<QLabel>(kDevice)->text(), QString("Ardel found"));
    QVERIFY(device.ReceivedFrames().empty());
    QVERIFY2(!Page().Link().IsOpen(), "a cancelled wait gives the port back");
  }

  void istrelIsWokenOnceBeforeTheHandshake() {
    auto& device = StartSim({.powerCycleRequests = 2});
    MessageRecorder messages;
    auto* type = PageControl<QComboBox>(kDeviceType);
    type->setCurrentIndex(type->findText("Istrel"));
    Program("115200", UpdateFile(kTwoFrames.toLatin1()));
    QCOMPARE(messages.Texts(), QStringList({"Programming successful"}));
    sim::Bytes received = device.ReceivedBytes();
    QVERIFY(received.size() > 5);
    QCOMPARE(sim::Bytes(received.begin(), received.begin() + 5), sim::Bytes({0xFD, 0x07, 0x07, 0xFE, 0xF0}));
    QCOMPARE(Count(received, {0xFD, 0x07, 0x07, 0xFE}), 1);
  }
};

QTEST_MAIN(UpdatePageTest)
#include "update_page_test.moc"
