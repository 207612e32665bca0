// Serial port on a Windows communications device (\\.\COMn).
#include "platform/serial_port.h"

#include <windows.h>

#include <algorithm>

#include "platform/termination.h"
#include "platform/win32/serial_timeouts.h"

namespace platform {
namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
// A write that cannot finish in this time is a broken line, not a slow one.
constexpr DWORD kWriteTimeoutMs = 5000;
// A driver's read cannot wait on an event: a long wait for input goes in
// slices this long, so a termination request is seen soon after it came.
constexpr DWORD kInputWaitSliceMs = 50;

BOOL SetTimeouts(HANDLE port, DWORD readTimeoutMs) {
  COMMTIMEOUTS timeouts = win32::PortTimeouts(readTimeoutMs);
  return SetCommTimeouts(port, &timeouts);
}

BYTE ParityCode(unsigned parity) {
  switch (parity) {
    case 1: return ODDPARITY;
    case 2: return EVENPARITY;
    case 3: return MARKPARITY;
    case 4: return SPACEPARITY;
    default: return NOPARITY;
  }
}

BYTE StopBitsCode(unsigned stopBits) {
  switch (stopBits) {
    case 1: return ONE5STOPBITS;
    case 2: return TWOSTOPBITS;
    default: return ONESTOPBIT;
  }
}

}  // namespace

COMMTIMEOUTS win32::PortTimeouts(DWORD readTimeoutMs) {
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  // {MAXDWORD, 0, 0}: a read returns at once with what has arrived, even
  // nothing. {MAXDWORD, MAXDWORD, n}: with nothing waiting it waits up to
  // n ms for the first byte; the system defines that form only for n
  // between 0 and MAXDWORD, so 0 takes the first.
  timeouts.ReadTotalTimeoutMultiplier = readTimeoutMs == 0 ? 0 : MAXDWORD;
  timeouts.ReadTotalTimeoutConstant = readTimeoutMs;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = kWriteTimeoutMs;
  return timeouts;
}

SerialPort::~SerialPort() { Close(); }

int SerialPort::Open(const std::string& devicePath) {
  Close();
  // No sharing: no other handle, in this or another process, gets the port
  // while it is open here. Synchronous: every call returns when it is done.
  // No FILE_FLAG_NO_BUFFERING: it means nothing to a communications device,
  // and its rule of sector-aligned buffers would fail 1-byte reads on
  // drivers that apply it.
  HANDLE port = CreateFileA(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (port == INVALID_HANDLE_VALUE || port == nullptr) return static_cast<int>(GetLastError());
  if (!SetTimeouts(port, 0)) {
    int error = static_cast<int>(GetLastError());
    CloseHandle(port);
    return error;
  }
  handle_ = reinterpret_cast<std::intptr_t>(port);
  takenByte_ = -1;
  waitError_ = 0;
  return 0;
}

int SerialPort::SetQueueSizes(int inputBytes, int outputBytes) {
  if (!IsOpen()) return ERROR_INVALID_HANDLE;
  return SetupComm(Handle(handle_), static_cast<DWORD>(inputBytes), static_cast<DWORD>(outputBytes))
             ? 0
             : static_cast<int>(GetLastError());
}

int SerialPort::Purge() {
  if (!IsOpen()) return ERROR_INVALID_HANDLE;
  takenByte_ = -1;
  waitError_ = 0;
  return PurgeComm(Handle(handle_), kPurgeAll) ? 0 : static_cast<int>(GetLastError());
}

int SerialPort::ApplyLineSettings(const LineSettings& settings) {
  if (!IsOpen()) return ERROR_INVALID_HANDLE;
  if (settings.byteSize != 7 && settings.byteSize != 8) return ERROR_INVALID_PARAMETER;
  if (settings.parity > 4 || settings.stopBits > 2 || settings.baudRate <= 0) return ERROR_INVALID_PARAMETER;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  // Whatever the read gives is changed below; fields not named keep it.
  (void)GetCommState(Handle(handle_), &dcb);
  dcb.DCBlength = sizeof dcb;
  dcb.BaudRate = static_cast<DWORD>(settings.baudRate);
  dcb.ByteSize = static_cast<BYTE>(settings.byteSize);
  dcb.Parity = ParityCode(settings.parity);
  dcb.StopBits = StopBitsCode(settings.stopBits);
  dcb.fBinary = TRUE;
  dcb.fParity = TRUE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;  // many boards wire DTR to reset
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fAbortOnError = FALSE;
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  dcb.EvtChar = 0;
  if (!SetCommState(Handle(handle_), &dcb)) return static_cast<int>(GetLastError());

  // Some drivers take any rate and quietly set a neighbouring one: the rate
  // read back must be the one asked for, give or take what a UART's divisor
  // costs.
  DCB applied{};
  applied.DCBlength = sizeof applied;
  if (!GetCommState(Handle(handle_), &applied)) return static_cast<int>(GetLastError());
  long difference = static_cast<long>(applied.BaudRate) - settings.baudRate;
  if (difference < 0) difference = -difference;
  if (difference * 50 > settings.baudRate) return ERROR_INVALID_PARAMETER;  // more than 2 % off
  return 0;
}

int SerialPort::BytesWaiting(int& count) {
  count = 0;
  if (!IsOpen()) return ERROR_INVALID_HANDLE;
  if (waitError_ != 0) return waitError_;
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(Handle(handle_), &errors, &status)) return static_cast<int>(GetLastError());
  count = static_cast<int>(status.cbInQue) + (takenByte_ >= 0 ? 1 : 0);
  return 0;
}

int SerialPort::Read(std::uint8_t* buffer, int count) {
  if (!IsOpen()) return ERROR_INVALID_HANDLE;
  if (count <= 0) return 0;
  int done = 0;
  if (takenByte_ >= 0) {
    buffer[done++] = static_cast<std::uint8_t>(takenByte_);
    takenByte_ = -1;
  }
  while (done < count) {
    DWORD read = 0;
    if (!ReadFile(Handle(handle_), buffer + done, static_cast<DWORD>(count - done), &read, nullptr)) {
      return static_cast<int>(GetLastError());
    }
    // Only bytes counted as waiting are asked for: none coming means the
    // device went away under us.
    if (read == 0) return ERROR_READ_FAULT;
    done += static_cast<int>(read);
  }
  return 0;
}

int SerialPort::Write(const std::uint8_t* buffer, int count) {
  if (!IsOpen()) return ERROR_INVALID_HANDLE;
  int done = 0;
  while (done < count) {
    DWORD written = 0;
    if (!WriteFile(Handle(handle_), buffer + done, static_cast<DWORD>(count - done), &written, nullptr)) {
      return static_cast<int>(GetLastError());
    }
    if (written == 0) return ERROR_TIMEOUT;  // the write time-out ran out
    done += static_cast<int>(written);
  }
  return 0;
}

void SerialPort::WaitForInput(std::int64_t timeoutMicroseconds) {
  if (!IsOpen() || timeoutMicroseconds <= 0 || takenByte_ >= 0 || waitError_ != 0) return;
  // Blocks in the driver until the first byte comes or the time is up; the
  // byte is kept for the next Read.
  DWORD left = static_cast<DWORD>((timeoutMicroseconds + 999) / 1000);
  while (left > 0 && !TerminationRequested()) {
    const DWORD slice = std::min(left, kInputWaitSliceMs);
    left -= slice;
    if (!SetTimeouts(Handle(handle_), slice)) {
      waitError_ = static_cast<int>(GetLastError());
      return;
    }
    std::uint8_t byte = 0;
    DWORD read = 0;
    if (!ReadFile(Handle(handle_), &byte, 1, &read, nullptr)) {
      waitError_ = static_cast<int>(GetLastError());
      return;
    }
    if (read == 1) {
      takenByte_ = byte;
      return;
    }
  }
  // The time-out stays: reads ask only for bytes already waiting, which
  // come back at once whatever it is.
}

bool IsDeviceGone(int systemError) {
  // Asked only of an error on a handle that is open here, never of a failed
  // open: there ERROR_ACCESS_DENIED means another program holds the port.
  // ERROR_NOT_READY: Wine's answer for a hung-up line. The rest are what
  // USB adapters' drivers give on a handle whose adapter was pulled out:
  // ERROR_BAD_COMMAND, ERROR_GEN_FAILURE, ERROR_DEVICE_NOT_CONNECTED,
  // ERROR_ACCESS_DENIED (the device object is gone under the handle),
  // ERROR_OPERATION_ABORTED (the driver ends every request it still holds;
  // the link's own calls are synchronous on one thread, so no purge of ours
  // can abort one) and ERROR_DEVICE_REMOVED.
  switch (systemError) {
    case ERROR_NOT_READY:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_ACCESS_DENIED:
    case ERROR_OPERATION_ABORTED:
    case ERROR_DEVICE_REMOVED: return true;
    default: return false;
  }
}

void SerialPort::Close() {
  if (!IsOpen()) return;
  HANDLE port = Handle(handle_);
  (void)PurgeComm(port, kPurgeAll);
  (void)SetCommMask(port, 0);
  (void)CloseHandle(port);
  handle_ = -1;
  takenByte_ = -1;
  waitError_ = 0;
}

}  // namespace platform
