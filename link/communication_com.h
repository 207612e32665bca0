#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "link/bootloader_info.h"
#include "link/bootloader_wait.h"
#include "link/progress_sink.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

class C_Debug_Log;

// How long one handshake attempt waits for the answer at `baudRate`: 50 ms,
// or longer where the answer needs more time on the line.
int HandshakeAnswerWaitMs(int baudRate);

// The baud rates COM_Open accepts, lowest first.
std::span<const int> AcceptedBaudRates();

// The link to the device's serial bootloader: one serial port, the handshake
// and the frame-by-frame update transfer. Every operation returns 0 or a small
// negative code naming the failure, and logs what it does.
class CCommunication_COM {
 public:
  explicit CCommunication_COM(C_Debug_Log& log);
  ~CCommunication_COM();
  CCommunication_COM(const CCommunication_COM&) = delete;
  CCommunication_COM& operator=(const CCommunication_COM&) = delete;

  // Port operations.
  int COM_Open(int port, int baudRate, unsigned parity, int byteSize, unsigned stopBits);
  void COM_Close();
  int COM_SendBuffer(const unsigned char* buffer, int count);
  void WaitPumpingMessages(int milliseconds);
  void EnumerateComPorts(std::vector<unsigned>& ports);

  // One handshake attempt: 0 when the bootloader answered and was confirmed.
  int COM_SynchroniseBootloader();
  // Repeats the handshake, 10 ms apart, pumping the window between
  // attempts, until the bootloader answers or `wait` ends it. A port that
  // vanishes meanwhile (a device powered over its USB cable, switched off
  // and on) is closed at once, looked for under the same name and opened
  // again with the same settings when it is back.
  BootloaderWaitEnd COM_WaitForBootloader(const BootloaderWait& wait);

  // Sends the update file frame by frame; `progress` may be null.
  int COM_UpdateAVR(std::string path, ProgressSink* progress);
  // COM_UpdateAVR's result when a termination request (Ctrl+C, a kill) came
  // during one of its waits: the port is closed and released.
  static constexpr int kTransferStopped = -11;

  bool IsOpen() const { return m_hCom.IsOpen(); }
  // The device path of the last port opened, and the system's error number
  // and the log text of the last failure, for messages to the user.
  const std::string& DevicePath() const { return m_strDevicePath; }
  int LastSystemError() const { return m_nLastSystemError; }
  const std::string& LastFailure() const { return m_strLastFailure; }
  // How many times the last transfer sent a frame again (after a checksum
  // complaint, an unexpected byte or silence), over all its frames.
  int ResentFrames() const { return m_nResentFrames; }

  // Names this link's device in its log lines ("COM3") when several links
  // log at once; empty (the default) leaves the lines as they are.
  void SetLogTag(std::string tag) { m_strLogTag = std::move(tag); }

  BootloaderInfo m_info;
  bool m_bNotValidDevice = false;

 private:
  void LogLine(int level, int source, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void Fail(int level, int source, int systemError, const char* format, ...) __attribute__((format(printf, 5, 6)));
  void LogBytes(int level, const std::uint8_t* data, int length, int source);
  // Opens and sets up the port that m_strDevicePath names with the stored
  // settings: 0, or COM_Open's code for the step that failed.
  int OpenDevice();
  // Waits up to `milliseconds` for a byte from the device, so a response is
  // seen the moment it arrives.
  void WaitForResponse(int milliseconds);
  // After a wait of the transfer: true, with the port closed, when a
  // termination request came.
  bool StoppedOnRequest();

  // The transfer's side of the device's input (transfer.cpp). Every read
  // takes all that waits, so a line full of noise costs one read per pause,
  // not one per byte.
  struct CopyAccount;
  // 0 with `got` bytes appended to m_input, or the transfer's result for a
  // port that failed (-8, -9; the port is then closed).
  int ReadWaitingInput(int& got);
  // The next byte of input that is not 0xFF, waiting until `deadline`: 0
  // with `reply` set, or with 0xFF once the deadline passed; else the
  // transfer's result for a failed port or a termination request.
  int NextReply(platform::Clock::time_point deadline, std::uint8_t& reply);
  // Drops what was read but not used and what waits on the port.
  void DiscardStaleInput();
  // What any reply says beside accepting its frame or not: 0x33 marks the
  // device as no valid target, 0xFE ends the transfer. 0, or -99 with the
  // port closed.
  int NoteReply(std::uint8_t reply);
  // Before the next frame goes: waits (bounded) for the replies to copies of
  // the accepted frame that are still open and discards them. 0, or the
  // transfer's result.
  int SettleAccount(CopyAccount& account, int frameNumber);

  C_Debug_Log& m_log;
  platform::SerialPort m_hCom;
  // The port and settings of the last open whose arguments passed the
  // checks; the handshake sizes its answer window by the rate, and a port
  // that vanished is opened again with them.
  int m_nPort = 0;
  platform::LineSettings m_settings;
  // While set, failures are noted but not logged: looking for a vanished
  // port would otherwise log a failed open every look.
  bool m_bQuiet = false;

  std::string m_strDevicePath;
  int m_nLastSystemError = 0;
  std::string m_strLastFailure;
  int m_nResentFrames = 0;
  std::string m_strLogTag;
  // Input the transfer read and has not looked at yet, from m_nInputAt on.
  std::vector<std::uint8_t> m_input;
  std::size_t m_nInputAt = 0;
};
