#pragma once

#include <functional>
#include <vector>

#include "link/communication_com.h"
#include "ui/template_page.h"

class C_Debug_Log;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The "COM Port" page: port, baud rate and update file, and the whole
// interactive update behind "Program", from the power-cycle request to the
// result message. Owns its serial link.
class CProperty_COM_port : public CTemplatePage {
  Q_OBJECT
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
  static constexpr int kDeviceTypeIstrel = 1;
  static constexpr int kLogSource = 9;

  explicit CProperty_COM_port(C_Debug_Log& log, QWidget* parent = nullptr);

  // Where the port numbers come from; the link's enumeration by default.
  using PortEnumerator = std::function<void(std::vector<unsigned>& ports)>;
  void SetPortEnumerator(PortEnumerator enumerate);

  CCommunication_COM& Link() { return m_comm; }

 public slots:
  void OnButton_SearchNewPort();
  void OnSelchange_PortBaud();
  void OnButton_Browse();
  void OnButton_Program();
  void OnChange_File();
  void OnButton_Debug();

 protected:
  void DoDataExchange() override;
  bool OnInitDialog() override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillBaudList();
  void FillDeviceTypeList();
  void ShowDebugBox();

  C_Debug_Log& m_log;
  CCommunication_COM m_comm;
  PortEnumerator m_enumeratePorts;

  QComboBox* m_cbPort = nullptr;
  QLabel* m_stVersion = nullptr;
  QLabel* m_stDevice = nullptr;
  QProgressBar* m_progress = nullptr;
  QPushButton* m_btnProgram = nullptr;
  QLineEdit* m_edFile = nullptr;
  QPushButton* m_btnBrowse = nullptr;
  QCheckBox* m_chkDebug = nullptr;
  QComboBox* m_cbBaud = nullptr;
  QComboBox* m_cbDeviceType = nullptr;
  QPushButton* m_btnSearchNewPort = nullptr;
};
