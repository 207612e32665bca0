#include "ui/property_com_port.h"

#include <cstdio>
#include <optional>
#include <string>

#include "debuglog/debug_log.h"
#include "link/bootloader_info.h"
#include "link/update_file.h"
#include "platform/com_ports.h"
#include "platform/termination.h"
#include "ui/busy_cursor.h"
#include "ui/port_numbers.h"
#include "ui/progress_control_sink.h"
#include "ui/state_msg.h"
#include "ui/transfer_result_message.h"
#include "ui/update_file_check.h"
#include "ui/window_input_block.h"

namespace {

constexpr int kBaudRates[] = {110, 300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
constexpr int kDefaultBaudIndex = 7;  // 38400

const char kPowerCycleRequest[] =
    "Please switch of the power supply of the device\n"
    "and wait 5 seconds. Then switch on the power supply.\n"
    "The device will restart and activate a bootloader!";

template <class... Args>
std::string Format(const char* format, Args... args) {
  char text[128];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

CProperty_COM_port::CProperty_COM_port(ui::Face& face, C_Debug_Log& log)
    : CTemplatePage(face, kTemplate), m_log(log), m_comm(log) {
  m_enumeratePorts = [this](std::vector<unsigned>& ports) { m_comm.EnumerateComPorts(ports); };
}

void CProperty_COM_port::SetPortEnumerator(PortEnumerator enumerate) { m_enumeratePorts = std::move(enumerate); }

int CProperty_COM_port::SelectedData(int listId) const {
  ui::DialogWindow* page = Window();
  int index = page ? page->SelectedListItem(listId) : -1;
  return index < 0 ? 0 : page->ListItemData(listId, index);
}

bool CProperty_COM_port::OnInitDialog() {
  ui::DialogWindow& page = *Window();
  page.Enable(kIdFile, false);
  page.Enable(kIdBrowse, false);
  page.Enable(kIdProgress, false);
  page.Enable(kIdProgram, false);

  page.SetProgressRange(kIdProgress, 0, 100);
  page.SetProgressPos(kIdProgress, 0);

  page.SetText(kIdVersion, "");
  page.SetText(kIdDevice, "");

  // The "Debug" box stays hidden for users; service staff bring it up.
  page.AddShortcut(kIdShowDebugBox, kShowDebugBoxKey);

  OnButton_SearchNewPort();
  FillBaudList();
  FillDeviceTypeList();
  return true;
}

void CProperty_COM_port::OnNotice(int controlId, ui::Notice notice) {
  switch (controlId) {
    case kIdSearchNewPort:
      if (notice == ui::Notice::Clicked) OnButton_SearchNewPort();
      break;
    case kIdPort:
    case kIdBaud:
      if (notice == ui::Notice::SelectionChanged) OnSelchange_PortBaud();
      break;
    case kIdBrowse:
      if (notice == ui::Notice::Clicked) OnButton_Browse();
      break;
    case kIdProgram:
      if (notice == ui::Notice::Clicked) OnButton_Program();
      break;
    case kIdFile:
      if (notice == ui::Notice::Edited) OnChange_File();
      break;
    case kIdDebug:
      if (notice == ui::Notice::Clicked) OnButton_Debug();
      break;
    case kIdShowDebugBox:
      if (notice == ui::Notice::Clicked) ShowDebugBox();
      break;
    default: break;
  }
}

void CProperty_COM_port::FillBaudList() {
  ui::DialogWindow& page = *Window();
  page.ClearList(kIdBaud);
  for (int rate : kBaudRates) page.AddListItem(kIdBaud, std::to_string(rate), rate);
  page.SelectListItem(kIdBaud, kDefaultBaudIndex);
}

void CProperty_COM_port::FillDeviceTypeList() {
  ui::DialogWindow& page = *Window();
  page.ClearList(kIdDeviceType);
  page.AddListItem(kIdDeviceType, "unknown", 0);
  page.AddListItem(kIdDeviceType, "Istrel", kDeviceTypeIstrel);
  page.SelectListItem(kIdDeviceType, 0);
}

void CProperty_COM_port::OnButton_SearchNewPort() {
  ui::DialogWindow* page = Window();
  if (!page) return;
  page->ClearList(kIdPort);
  page->AddListItem(kIdPort, " - select port - ", 0);

  std::vector<unsigned> ports;
  if (m_enumeratePorts) m_enumeratePorts(ports);
  ui::SortPortNumbers(ports);
  for (unsigned number : ports) {
    if (number == 0) continue;
    int port = static_cast<int>(number);
    // Linux users know their ports by device path, not by number.
    page->AddListItem(kIdPort, Format("COM %i", port), port, platform::ComPortDevicePath(port));
  }
  page->SelectListItem(kIdPort, 0);
}

void CProperty_COM_port::OnSelchange_PortBaud() {
  bool chosen = SelectedData(kIdPort) > 0 && SelectedData(kIdBaud) > 0;
  Window()->Enable(kIdFile, chosen);
  Window()->Enable(kIdBrowse, chosen);
}

void CProperty_COM_port::OnButton_Browse() {
  ui::DialogWindow& page = *Window();
  std::optional<std::string> path = m_face.ChooseUpdateFile(&page);
  if (!path) return;
  // Writing the field checks the file first; a confirmed choice enables
  // "Program" even for an empty file, and the press then reports it. The
  // same file chosen again is checked anew and puts the bar back to 0, also
  // where the field reports no change for the text it already holds.
  if (page.Text(kIdFile) == *path) {
    OnChange_File();
  } else {
    page.SetText(kIdFile, *path);
  }
  page.Enable(kIdProgram, true);
}

void CProperty_COM_port::OnChange_File() {
  ui::DialogWindow& page = *Window();
  page.SetProgressPos(kIdProgress, 0);
  std::optional<long long> length = ui::UpdateFileLength(page.Text(kIdFile));
  page.Enable(kIdProgram, length && *length > 0);
}

void CProperty_COM_port::OnShowPage() {
  // Left unchecked when the log has no worker to ask.
  bool textFile = false, dataFile = false, textSocket = false, dataSocket = false;
  m_log.GetOutputs(textFile, dataFile, textSocket, dataSocket);
  if (Window()) Window()->SetChecked(kIdDebug, textFile);
}

void CProperty_COM_port::OnButton_Debug() {
  bool on = Window()->IsChecked(kIdDebug);
  m_log.EnableOutputs(on, on, on, on);
}

void CProperty_COM_port::ShowDebugBox() { Window()->Show(kIdDebug, true); }

void CProperty_COM_port::OnButton_Program() {
  ui::DialogWindow& page = *Window();
  // The page's parent is the main window, the one whose "Program" was just
  // pressed; it is the window the message blocks and owns it.
  ui::DialogWindow* mainWindow = m_pParentWnd;
  CStateMsg stateMsg(m_face, mainWindow);

  int port = SelectedData(kIdPort);
  if (port <= 0) return;
  int baud = SelectedData(kIdBaud);
  if (baud <= 0) return;
  int deviceType = SelectedData(kIdDeviceType);

  stateMsg.m_bShowCancel = true;
  stateMsg.ShowMessage("Start Update", kPowerCycleRequest);

  int opened = m_comm.COM_Open(port, baud, 0, 8, 0);
  if (opened != 0) {
    stateMsg.CloseMessage();
    m_face.ShowMessageBox(&page, Format("ERROR: Unable to open a connection (error %i)!", opened),
                          ui::MessageIcon::Exclamation);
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
  // program ends this wait; it pumps the window throughout, also while the
  // port is away (a device powered over its cable takes it along when it is
  // switched off), and opens the port again when it is back.
  BootloaderWait wait;
  wait.cancelled = [&stateMsg] { return stateMsg.m_bCancelled; };
  m_comm.COM_WaitForBootloader(wait);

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
  ui::WindowInputBlock inputBlock(mainWindow);
  ui::BusyCursor busy(m_face);

  m_log.LogText(4, "OnButton_Program() - send update", kLogSource);

  page.SetText(kIdVersion, "Bootloader version " + BootloaderVersionText(m_comm.m_info));
  std::string deviceName;
  FormatDeviceName(m_comm.m_info.byDeviceId, deviceName);
  page.SetText(kIdDevice, deviceName);

  std::string path = page.Text(kIdFile);
  std::optional<long long> length = ui::UpdateFileLength(path);
  if (!length || *length < 2 || *length > kMaxUpdateFileBytes) {
    // Nothing more goes to the device: the port is given back, as after a
    // Cancel, so that no other program is kept out of it meanwhile.
    m_comm.COM_Close();
    busy.End();
    inputBlock.Release();
    m_face.ShowMessageBox(&page, "Error: no valid update file!", ui::MessageIcon::Exclamation);
    return;
  }

  ui::ProgressControlSink progress(page, kIdProgress);
  int result = m_comm.COM_UpdateAVR(path, &progress);
  bool notValidDevice = m_comm.m_bNotValidDevice;
  if (platform::TerminationRequested()) {
    // The link stopped at its next wait and closed the port; the program is
    // ending, so there is no one to read a result box.
    m_comm.COM_Close();
    m_log.LogText(4, "~OnButton_Program() - stopped on request", kLogSource);
    return;
  }

  std::string message = ui::TransferResultMessage(result, notValidDevice);
  m_log.LogText(4, "~OnButton_Program() - finished (" + message + ")", kLogSource);

  busy.End();
  inputBlock.Release();
  m_face.ShowMessageBox(&page, message, ui::MessageIcon::Exclamation);
}
