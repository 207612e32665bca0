#include "ui/property_com_port.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>

#include <chrono>
#include <string>

#include "debuglog/debug_log.h"
#include "link/bootloader_info.h"
#include "platform/clock.h"
#include "platform/com_ports.h"
#include "platform/termination.h"
#include "ui/busy_cursor.h"
#include "ui/message_box.h"
#include "ui/open_file_dialog.h"
#include "ui/port_numbers.h"
#include "ui/progress_bar_sink.h"
#include "ui/state_msg.h"
#include "ui/transfer_result_message.h"
#include "ui/update_file_check.h"
#include "ui/window_input_block.h"

namespace {

constexpr int kBaudRates[] = {110, 300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
constexpr int kDefaultBaudIndex = 7;  // 38400
constexpr auto kPauseBetweenHandshakes = std::chrono::milliseconds(10);

const char kPowerCycleRequest[] =
    "Please switch of the power supply of the device\n"
    "and wait 5 seconds. Then switch on the power supply.\n"
    "The device will restart and activate a bootloader!";

// Item data of the current entry; no entry counts as not chosen.
int SelectedData(const QComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return 0;
  return combo->currentData().toInt();
}

}  // namespace

CProperty_COM_port::CProperty_COM_port(C_Debug_Log& log, QWidget* parent)
    : CTemplatePage(kTemplate, parent), m_log(log), m_comm(log) {
  setObjectName(QStringLiteral("CProperty_COM_port"));
  m_enumeratePorts = [this](std::vector<unsigned>& ports) { m_comm.EnumerateComPorts(ports); };
}

void CProperty_COM_port::SetPortEnumerator(PortEnumerator enumerate) { m_enumeratePorts = std::move(enumerate); }

void CProperty_COM_port::DoDataExchange() {
  Bind(m_cbPort, kIdPort);
  Bind(m_stVersion, kIdVersion);
  Bind(m_stDevice, kIdDevice);
  Bind(m_progress, kIdProgress);
  Bind(m_btnProgram, kIdProgram);
  Bind(m_edFile, kIdFile);
  Bind(m_btnBrowse, kIdBrowse);
  Bind(m_chkDebug, kIdDebug);
  Bind(m_cbBaud, kIdBaud);
  Bind(m_cbDeviceType, kIdDeviceType);
  Bind(m_btnSearchNewPort, kIdSearchNewPort);

  connect(m_btnSearchNewPort, &QPushButton::clicked, this, &CProperty_COM_port::OnButton_SearchNewPort);
  // activated: the user's choices only, never a selection made by code.
  connect(m_cbPort, &QComboBox::activated, this, &CProperty_COM_port::OnSelchange_PortBaud);
  connect(m_cbBaud, &QComboBox::activated, this, &CProperty_COM_port::OnSelchange_PortBaud);
  connect(m_btnBrowse, &QPushButton::clicked, this, &CProperty_COM_port::OnButton_Browse);
  connect(m_btnProgram, &QPushButton::clicked, this, &CProperty_COM_port::OnButton_Program);
  connect(m_edFile, &QLineEdit::textChanged, this, &CProperty_COM_port::OnChange_File);
  connect(m_chkDebug, &QCheckBox::clicked, this, &CProperty_COM_port::OnButton_Debug);

  // The "Debug" box stays hidden for users; service staff bring it up.
  auto* showDebug = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")), this);
  showDebug->setContext(Qt::WidgetWithChildrenShortcut);
  connect(showDebug, &QShortcut::activated, this, &CProperty_COM_port::ShowDebugBox);
}

bool CProperty_COM_port::OnInitDialog() {
  m_edFile->setEnabled(false);
  m_btnBrowse->setEnabled(false);
  m_progress->setEnabled(false);
  m_btnProgram->setEnabled(false);

  m_progress->setRange(0, 100);
  m_progress->setValue(0);

  m_stVersion->setText(QString());
  m_stDevice->setText(QString());

  OnButton_SearchNewPort();
  FillBaudList();
  FillDeviceTypeList();
  return true;
}

void CProperty_COM_port::FillBaudList() {
  m_cbBaud->clear();
  for (int rate : kBaudRates) m_cbBaud->addItem(QString::number(rate), rate);
  m_cbBaud->setCurrentIndex(kDefaultBaudIndex);
}

void CProperty_COM_port::FillDeviceTypeList() {
  m_cbDeviceType->clear();
  m_cbDeviceType->addItem(QStringLiteral("unknown"), 0);
  m_cbDeviceType->addItem(QStringLiteral("Istrel"), kDeviceTypeIstrel);
  m_cbDeviceType->setCurrentIndex(0);
}

void CProperty_COM_port::OnButton_SearchNewPort() {
  m_cbPort->clear();
  m_cbPort->addItem(QStringLiteral(" - select port - "), 0);

  std::vector<unsigned> ports;
  if (m_enumeratePorts) m_enumeratePorts(ports);
  ui::SortPortNumbers(ports);
  for (unsigned number : ports) {
    if (number == 0) continue;
    int port = static_cast<int>(number);
    m_cbPort->addItem(QString::asprintf("COM %i", port), port);
    // Linux users know their ports by device path, not by number.
    QString path = QString::fromStdString(platform::ComPortDevicePath(port));
    if (!path.isEmpty()) m_cbPort->setItemData(m_cbPort->count() - 1, path, Qt::ToolTipRole);
  }
  m_cbPort->setCurrentIndex(0);
}

void CProperty_COM_port::OnSelchange_PortBaud() {
  bool chosen = SelectedData(m_cbPort) > 0 && SelectedData(m_cbBaud) > 0;
  m_edFile->setEnabled(chosen);
  m_btnBrowse->setEnabled(chosen);
}

void CProperty_COM_port::OnButton_Browse() {
  std::optional<QString> path = ui::ChooseUpdateFile(this);
  if (!path) return;
  // Writing the field checks the file first; a confirmed choice enables
  // "Program" even for an empty file, and the press then reports it.
  // QLineEdit reports no change for the text it already holds, yet the same
  // file chosen again is checked anew and puts the bar back to 0.
  if (m_edFile->text() == *path) {
    OnChange_File();
  } else {
    m_edFile->setText(*path);
  }
  m_btnProgram->setEnabled(true);
}

void CProperty_COM_port::OnChange_File() {
  m_progress->setValue(0);
  std::optional<qint64> length = ui::UpdateFileLength(m_edFile->text());
  m_btnProgram->setEnabled(length && *length > 0);
}

void CProperty_COM_port::showEvent(QShowEvent* event) {
  CTemplatePage::showEvent(event);
  // Only when the page itself is shown (its tab chosen, the window opened),
  // not when the window comes back from the task bar.
  if (event->spontaneous()) return;
  // Left unchecked when the log has no worker to ask.
  bool textFile = false, dataFile = false, textSocket = false, dataSocket = false;
  m_log.GetOutputs(textFile, dataFile, textSocket, dataSocket);
  if (m_chkDebug) m_chkDebug->setChecked(textFile);
}

void CProperty_COM_port::OnButton_Debug() {
  bool on = m_chkDebug->checkState() != Qt::Unchecked;
  m_log.EnableOutputs(on, on, on, on);
}

void CProperty_COM_port::ShowDebugBox() { m_chkDebug->setVisible(true); }

void CProperty_COM_port::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape inside the page never end the main window.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;
    default: CTemplatePage::keyPressEvent(event);
  }
}

void CProperty_COM_port::OnButton_Program() {
  // The main window is the one in front: its "Program" was just pressed.
  CStateMsg stateMsg(window());

  int port = SelectedData(m_cbPort);
  if (port <= 0) return;
  int baud = SelectedData(m_cbBaud);
  if (baud <= 0) return;
  int deviceType = SelectedData(m_cbDeviceType);

  stateMsg.m_bShowCancel = true;
  stateMsg.ShowMessage(QStringLiteral("Start Update"), QString::fromLatin1(kPowerCycleRequest));

  int opened = m_comm.COM_Open(port, baud, 0, 8, 0);
  if (opened != 0) {
    stateMsg.CloseMessage();
    ui::ShowMessageBox(this, QString::asprintf("ERROR: Unable to open a connection (error %i)!", opened));
    return;
  }

  if (deviceType == kDeviceTypeIstrel) {
    // This device type listens to its application first: this asks it to
    // restart into the bootloader.
    static const unsigned char kEnterBootloader[] = {0xFD, 0x07, 0x07, 0xFE};
    m_comm.COM_SendBuffer(kEnterBootloader, sizeof kEnterBootloader);
  }

  m_log.LogText(4, "OnButton_Program() - waiting for BootLoader", kLogSource);

  // Only the bootloader's answer, the user's Cancel or a request to stop the
  // program ends this wait; each attempt runs the event loop, the pause
  // between them does not.
  while (m_comm.COM_SynchroniseBootloader() != 0) {
    platform::SleepUntil(platform::Clock::now() + kPauseBetweenHandshakes);
    if (stateMsg.m_bCancelled || platform::TerminationRequested()) break;
  }

  stateMsg.CloseMessage();
  if (stateMsg.m_bCancelled || platform::TerminationRequested()) {
    // The port is not held after a cancelled wait: the user may now try the
    // device with another program or on the command line.
    m_comm.COM_Close();
    if (!stateMsg.m_bCancelled) m_log.LogText(4, "~OnButton_Program() - stopped on request", kLogSource);
    return;
  }

  // No input reaches the window until the result is shown: a second
  // "Program", a tab change or a close would reopen the port mid-transfer.
  ui::WindowInputBlock inputBlock(window());
  ui::BusyCursor busy;

  m_log.LogText(4, "OnButton_Program() - send update", kLogSource);

  m_stVersion->setText(QString::asprintf("Bootloader version %X.%.2X", m_comm.m_info.byVersionMajor,
                                         m_comm.m_info.byVersionMinor));
  std::string deviceName;
  FormatDeviceName(m_comm.m_info.byDeviceId, deviceName);
  m_stDevice->setText(QString::fromStdString(deviceName));

  QString path = m_edFile->text();
  std::optional<qint64> length = ui::UpdateFileLength(path);
  if (!length || *length < 2) {
    busy.End();
    inputBlock.Release();
    ui::ShowMessageBox(this, QStringLiteral("Error: no valid update file!"));
    return;
  }

  ui::ProgressBarSink progress(*m_progress);
  int result = m_comm.COM_UpdateAVR(path.toStdString(), &progress);
  bool notValidDevice = m_comm.m_bNotValidDevice;
  if (platform::TerminationRequested()) {
    // The link stopped at its next wait and closed the port; the program is
    // ending, so there is no one to read a result box.
    m_comm.COM_Close();
    m_log.LogText(4, "~OnButton_Program() - stopped on request", kLogSource);
    return;
  }

  QString message = ui::TransferResultMessage(result, notValidDevice);
  m_log.LogText(4, QStringLiteral("~OnButton_Program() - finished (%1)").arg(message).toStdString(), kLogSource);

  busy.End();
  inputBlock.Release();
  ui::ShowMessageBox(this, message);
}
