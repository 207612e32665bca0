// The Windows serial layer's own rules: which errors mean the adapter has
// gone, the time-outs a port runs with, and how ports are listed.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/com_ports.h"
#include "platform/serial_port.h"
#include "platform/system_error.h"
#include "platform/win32/serial_timeouts.h"

namespace {

TEST(SerialPortWin, AnErrorOnAnOpenHandleTellsAPulledAdapterFromATransientFault) {
  const struct {
    int error;
    bool gone;
  } rows[] = {
      {ERROR_NOT_READY, true},             // 21: Wine, a hung-up line
      {ERROR_BAD_COMMAND, true},           // 22
      {ERROR_GEN_FAILURE, true},           // 31
      {ERROR_DEVICE_NOT_CONNECTED, true},  // 1167
      {ERROR_ACCESS_DENIED, true},         // 5: the device object went under the handle
      {ERROR_OPERATION_ABORTED, true},     // 995: the driver ended what it held
      {ERROR_DEVICE_REMOVED, true},        // 1617
      {0, false},
      {ERROR_TIMEOUT, false},
      {ERROR_INVALID_PARAMETER, false},
      {ERROR_IO_PENDING, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(platform::IsDeviceGone(row.error), row.gone) << "error " << row.error;
  }
  // At open time error 5 keeps its meaning: another program holds the port.
  EXPECT_EQ(platform::PortOpenAdvice(ERROR_ACCESS_DENIED), " (another program holds the port)");
}

TEST(SerialPortWin, ReadsReturnAtOnceUnlessAWaitForTheFirstByteIsAskedFor) {
  // {MAXDWORD, 0, 0} is the system's "return at once with what has arrived";
  // {MAXDWORD, MAXDWORD, n} waits up to n ms for a first byte, defined only
  // for n above 0.
  const COMMTIMEOUTS atOnce = platform::win32::PortTimeouts(0);
  EXPECT_EQ(atOnce.ReadIntervalTimeout, MAXDWORD);
  EXPECT_EQ(atOnce.ReadTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(atOnce.ReadTotalTimeoutConstant, 0u);
  const COMMTIMEOUTS waiting = platform::win32::PortTimeouts(50);
  EXPECT_EQ(waiting.ReadIntervalTimeout, MAXDWORD);
  EXPECT_EQ(waiting.ReadTotalTimeoutMultiplier, MAXDWORD);
  EXPECT_EQ(waiting.ReadTotalTimeoutConstant, 50u);
  for (const COMMTIMEOUTS& timeouts : {atOnce, waiting}) {
    EXPECT_GT(timeouts.WriteTotalTimeoutConstant, 0u) << "a write never waits for ever";
  }
}

TEST(SerialPortWin, ThePortListNamesEachPortTheSystemKnowsOnceInOrder) {
  // The runner's prefix registers COM64 (the highest number there is);
  // Wine's own prefix has COM1.
  const std::vector<platform::ComPortInfo> ports = platform::ListComPorts();
  auto com64 = std::find_if(ports.begin(), ports.end(), [](const auto& port) { return port.number == 64; });
  ASSERT_NE(com64, ports.end()) << "COM64, registered in the prefix, is missing";
  EXPECT_EQ(com64->devicePath, "\\\\.\\COM64");
  EXPECT_FALSE(com64->description.empty()) << "the device behind the name";
  for (std::size_t i = 0; i < ports.size(); ++i) {
    EXPECT_GE(ports[i].number, 1u);
    EXPECT_LE(ports[i].number, 64u);
    if (i > 0) EXPECT_LT(ports[i - 1].number, ports[i].number) << "ascending, each once";
  }
}

}  // namespace
