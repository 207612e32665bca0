#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Line settings in the codes the link uses: parity 0 none, 1 odd, 2 even,
// 3 mark, 4 space; stop bits 0 one, 1 one and a half, 2 two.
struct LineSettings {
  int baudRate = 115200;
  int byteSize = 8;
  unsigned parity = 0;
  unsigned stopBits = 0;
};

// One serial port, opened exclusively. Every operation that can fail returns
// 0 on success or the system's error number, untouched, so the caller can
// show it. Not thread-safe: it belongs to the thread that runs the link.
class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the device for reading and writing, only if it exists, and so that
  // no other process can open it meanwhile. Modem lines DTR and RTS are held
  // inactive from here on.
  int Open(const std::string& devicePath);
  bool IsOpen() const { return handle_ >= 0; }

  // Driver queue sizes; a hint where the system sizes its own queues.
  int SetQueueSizes(int inputBytes, int outputBytes);
  // Discards everything queued in both directions.
  int Purge();
  // Applies raw 8-bit mode without any flow control and the given settings;
  // the baud rate is set exactly or not at all.
  int ApplyLineSettings(const LineSettings& settings);
  // Number of bytes waiting in the input queue. A port whose device has gone
  // (an unplugged adapter) reports an error rather than an endless zero.
  int BytesWaiting(int& count);
  // Reads exactly `count` bytes that are already waiting.
  int Read(std::uint8_t* buffer, int count);
  // Writes the block unchanged and returns when it has been transmitted.
  int Write(const std::uint8_t* buffer, int count);
  // Blocks until input arrives or `timeoutMicroseconds` pass; never fails:
  // the next BytesWaiting tells what happened.
  void WaitForInput(std::int64_t timeoutMicroseconds);
  // Never fails; a second call does nothing.
  void Close();

 private:
  std::intptr_t handle_ = -1;
  // Where a system can wait for input only by reading it, the byte such a
  // wait took and the error it met; the next calls hand them on.
  int takenByte_ = -1;
  int waitError_ = 0;
};

// True when `systemError`, as returned above, says the device itself has
// gone (an adapter pulled out, a line hung up): trying again cannot help.
bool IsDeviceGone(int systemError);

}  // namespace platform
