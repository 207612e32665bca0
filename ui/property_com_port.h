#pragma once

#include <functional>
#include <vector>

#include "link/communication_com.h"
#include "ui/template_page.h"

class C_Debug_Log;

// The "COM Port" page: port, baud rate and update file, and the whole
// interactive update behind "Program", from the power-cycle request to the
// result message. Owns its serial link.
class CProperty_COM_port : public CTemplatePage {
 public:
  static constexpr int kTemplate = 104;
  enum ControlId {
    kIdSearchNewPort = 1002,
    kIdFile = 1003,
    kIdBrowse = 1004,
    kIdProgress = 1005,
    kIdProgram = 1006,
    kIdDebug = 1007,
    kIdVersion = 1011,
    kIdDevice = 1012,
    kIdPort = 1014,
    kIdBaud = 1015,
    kIdDeviceType = 1016,
  };
  // The command of Ctrl+Shift+D, which brings up the hidden "Debug" box. No
  // control of the template has this number.
  static constexpr int kIdShowDebugBox = 32771;
  static constexpr char kShowDebugBoxKey = 'D';
  static constexpr int kDeviceTypeIstrel = 1;
  static constexpr int kLogSource = 9;

  CProperty_COM_port(ui::Face& face, C_Debug_Log& log);

  // Where the port numbers come from; the link's enumeration by default.
  using PortEnumerator = std::function<void(std::vector<unsigned>& ports)>;
  void SetPortEnumerator(PortEnumerator enumerate);

  CCommunication_COM& Link() { return m_comm; }

  void OnButton_SearchNewPort();
  void OnSelchange_PortBaud();
  void OnButton_Browse();
  void OnButton_Program();
  void OnChange_File();
  void OnButton_Debug();

  // Sets the "Debug" box from the text log file switch.
  void OnShowPage() override;

 protected:
  bool OnInitDialog() override;
  void OnNotice(int controlId, ui::Notice notice) override;

 private:
  void FillBaudList();
  void FillDeviceTypeList();
  void ShowDebugBox();
  // Item data of the list's selected entry; no entry counts as not chosen.
  int SelectedData(int listId) const;

  C_Debug_Log& m_log;
  CCommunication_COM m_comm;
  PortEnumerator m_enumeratePorts;
};
