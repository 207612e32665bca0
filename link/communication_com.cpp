// The link's plain port operations: open, close, send, wait, list.
#include "link/communication_com.h"
#include "link/log_sources.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdarg>
#include <cstdio>

#include "debuglog/debug_log.h"
#include "platform/clock.h"
#include "platform/com_ports.h"
#include "platform/message_pump.h"

namespace {

constexpr int kQueueSize = 512;

// The window offers 230400, 460800 and 921600 too; Linux adapters run them.
constexpr std::array<int, 18> kAcceptedBaudRates = {110,   300,    600,    1200,   2400,   4800,
                                                     9600,  14400,  19200,  38400,  56000,  57600,
                                                     115200, 128000, 230400, 256000, 460800, 921600};

}  // namespace

std::span<const int> AcceptedBaudRates() { return kAcceptedBaudRates; }

CCommunication_COM::CCommunication_COM(C_Debug_Log& log) : m_log(log) {}

CCommunication_COM::~CCommunication_COM() { COM_Close(); }

void CCommunication_COM::LogLine(int level, int source, const char* format, ...) {
  if (!m_log.WouldAccept(level)) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  m_log.LogText(level, text, source, m_strLogTag);
}

void CCommunication_COM::Fail(int level, int source, int systemError, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  m_nLastSystemError = systemError;
  m_strLastFailure = text;
  if (!m_bQuiet) m_log.LogText(level, text, source, m_strLogTag);
}

void CCommunication_COM::LogBytes(int level, const std::uint8_t* data, int length, int source) {
  m_log.LogData(level, data, length, source, m_strLogTag);
}

int CCommunication_COM::COM_Open(int port, int baudRate, unsigned parity, int byteSize, unsigned stopBits) {
  LogLine(4, log_source::kLinkText, "COM_Open(COM%i, %i)", port, baudRate);

  int refusal = 0;
  if (port < platform::kFirstComPort || port > platform::kLastComPort) {
    refusal = -1;
  } else if (std::find(kAcceptedBaudRates.begin(), kAcceptedBaudRates.end(), baudRate) == kAcceptedBaudRates.end()) {
    refusal = -2;
  } else if (parity > 4) {
    refusal = -3;
  } else if (byteSize != 7 && byteSize != 8) {
    refusal = -4;
  } else if (stopBits > 2) {
    refusal = -5;
  }
  if (refusal != 0) {
    Fail(2, log_source::kLinkText, 0, "~COM_Open() parameter error");
    return refusal;
  }

  COM_Close();
  m_nPort = port;
  m_settings = platform::LineSettings{baudRate, byteSize, parity, stopBits};
  m_strDevicePath = platform::ComPortDevicePath(port);
  return OpenDevice();
}

int CCommunication_COM::OpenDevice() {
  int error = m_strDevicePath.empty() ? ENOENT : m_hCom.Open(m_strDevicePath);
  if (error != 0) {
    Fail(2, log_source::kLinkText, error, "~COM_Open() CreateFile() = %i", error);
    return -6;
  }
  if ((error = m_hCom.SetQueueSizes(kQueueSize, kQueueSize)) != 0) {
    Fail(2, log_source::kLinkText, error, "~COM_Open() SetupComm() = %i", error);
    COM_Close();
    return -7;
  }
  if ((error = m_hCom.Purge()) != 0) {
    Fail(2, log_source::kLinkText, error, "~COM_Open() PurgeComm() = %i", error);
    COM_Close();
    return -8;
  }
  if ((error = m_hCom.ApplyLineSettings(m_settings)) != 0) {
    // Released at once: a port we cannot use must not stay locked against
    // every other program until the next open.
    Fail(2, log_source::kLinkText, error, "~COM_Open() SetCommState() = %i", error);
    COM_Close();
    return -9;
  }
  return 0;
}

void CCommunication_COM::COM_Close() { m_hCom.Close(); }

int CCommunication_COM::COM_SendBuffer(const unsigned char* buffer, int count) {
  LogLine(4, log_source::kLinkText, "COM_SendBuffer()");
  if (!m_hCom.IsOpen()) {
    Fail(2, log_source::kLinkText, 0, "~COM_SendBuffer() no connection");
    return -1;
  }
  if (int error = m_hCom.Write(buffer, count); error != 0) {
    Fail(2, log_source::kLinkText, error, "~COM_SendBuffer() error %i in WriteFile()", error);
    return -2;
  }
  LogBytes(4, buffer, count, log_source::kBytesSent);
  LogLine(4, log_source::kLinkText, "~COM_SendBuffer()");
  return 0;
}

void CCommunication_COM::WaitPumpingMessages(int milliseconds) {
  if (milliseconds <= 0) return;
  platform::WaitPumping(platform::Clock::now() + std::chrono::milliseconds(milliseconds));
}

void CCommunication_COM::WaitForResponse(int milliseconds) {
  auto deadline = platform::Clock::now() + std::chrono::milliseconds(milliseconds);
  if (platform::HasPumpHook()) {
    // The window's events come first; the next poll sees the byte.
    platform::WaitPumping(deadline);
    return;
  }
  // No window to serve: sleep on the port itself, so a response byte ends
  // the wait the moment it arrives.
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - platform::Clock::now());
  m_hCom.WaitForInput(left.count());
}

void CCommunication_COM::EnumerateComPorts(std::vector<unsigned>& ports) {
  ports.clear();
  for (const platform::ComPortInfo& info : platform::ListComPorts()) ports.push_back(info.number);
}
