// The serial layer against a real pseudo-terminal: the test holds the master
// side, the code under test opens the slave by its path.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/communication_com.h"
#include "platform/serial_port.h"
#include "termios2_probe.h"

namespace {

class PtyPair {
 public:
  PtyPair() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0) {
      path_ = name;
      termios raw{};
      tcgetattr(master_, &raw);
      cfmakeraw(&raw);
      tcsetattr(master_, TCSANOW, &raw);
    }
  }
  ~PtyPair() {
    CloseMaster();
    if (slave_ >= 0) close(slave_);
  }
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  int master() const { return master_; }
  const std::string& path() const { return path_; }

  std::vector<std::uint8_t> ReadMaster(std::size_t want) {
    std::vector<std::uint8_t> got;
    while (got.size() < want) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      std::uint8_t buffer[256];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }

 private:
  int master_ = -1;
  int slave_ = -1;  // held so the master never sees a hang-up between opens
  std::string path_;
};

// What the kernel holds for the port, seen through a second descriptor.
bool ReadBack(const std::string& path, TerminalReadBack& t) {
  int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  bool ok = ReadTerminal(fd, t);
  close(fd);
  return ok;
}

TEST(SerialPort, OpensAnExistingDeviceExclusively) {
  PtyPair pty;
  platform::SerialPort first;
  ASSERT_EQ(first.Open(pty.path()), 0);
  EXPECT_TRUE(first.IsOpen());

  platform::SerialPort second;
  EXPECT_EQ(second.Open(pty.path()), EBUSY) << "a second opener, root included, must be kept out";
  EXPECT_FALSE(second.IsOpen());

  first.Close();
  first.Close();  // harmless
  EXPECT_EQ(second.Open(pty.path()), 0) << "closing releases the port";
}

TEST(SerialPort, RefusesAMissingDevice) {
  platform::SerialPort port;
  EXPECT_EQ(port.Open("/dev/veltrona-no-such-port"), ENOENT);
  EXPECT_FALSE(port.IsOpen());
  int count = -1;
  EXPECT_NE(port.BytesWaiting(count), 0);
  EXPECT_NE(port.Write(reinterpret_cast<const std::uint8_t*>("x"), 1), 0);
}

TEST(SerialPort, SetsEveryAcceptedRateExactly) {
  PtyPair pty;
  platform::SerialPort port;
  ASSERT_EQ(port.Open(pty.path()), 0);
  // Every rate the link lets through to the port, from the link's own list.
  for (int rate : AcceptedBaudRates()) {
    ASSERT_EQ(port.ApplyLineSettings({rate, 8, 0, 0}), 0) << rate;
    TerminalReadBack t;
    ASSERT_TRUE(ReadBack(pty.path(), t));
    EXPECT_EQ(t.outputBaud, static_cast<unsigned>(rate));
    EXPECT_EQ(t.inputBaud, static_cast<unsigned>(rate));
  }
}

struct FrameCase {
  const char* name;
  platform::LineSettings settings;
  int expectedError;
  bool parodd, cmspar, cstopb;
};

TEST(SerialPort, AppliesDataBitsParityAndStopBits) {
  const FrameCase cases[] = {
      {"8N1", {115200, 8, 0, 0}, 0, false, false, false},
      {"7O1", {115200, 7, 1, 0}, 0, true, false, false},
      {"8E2", {115200, 8, 2, 2}, 0, false, false, true},
      {"8 mark 1", {115200, 8, 3, 0}, 0, true, true, false},
      {"8 space 1", {115200, 8, 4, 0}, 0, false, true, false},
      {"one and a half stop bits", {115200, 8, 0, 1}, EINVAL, false, false, false},
  };
  PtyPair pty;
  platform::SerialPort port;
  ASSERT_EQ(port.Open(pty.path()), 0);
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(port.ApplyLineSettings(c.settings), c.expectedError);
    if (c.expectedError != 0) continue;
    TerminalReadBack t;
    ASSERT_TRUE(ReadBack(pty.path(), t));
    // A pseudo-terminal forces 8 data bits without parity enable, so only
    // the parity kind and the stop bits can be read back here.
    EXPECT_EQ(t.parodd, c.parodd);
    EXPECT_EQ(t.cmspar, c.cmspar);
    EXPECT_EQ(t.cstopb, c.cstopb);
    EXPECT_FALSE(t.crtscts || t.ixon || t.ixoff) << "no flow control of any kind";
    EXPECT_TRUE(t.clocal && t.cread);
    EXPECT_FALSE(t.icanon || t.opost) << "raw mode";
  }
}

TEST(SerialPort, SendsAndReceivesBytesUnchanged) {
  PtyPair pty;
  platform::SerialPort port;
  ASSERT_EQ(port.Open(pty.path()), 0);
  ASSERT_EQ(port.ApplyLineSettings({115200, 8, 0, 0}), 0);

  // Without raw mode a line feed would arrive as CR LF, and 0x11/0x13 would
  // be eaten as XON/XOFF.
  const std::vector<std::uint8_t> sent = {0x0A, 0x0D, 0x11, 0x13, 0x00, 0xFF, 0x03, 0x7F};
  ASSERT_EQ(port.Write(sent.data(), static_cast<int>(sent.size())), 0);
  EXPECT_EQ(pty.ReadMaster(sent.size()), sent);

  ASSERT_EQ(write(pty.master(), sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  port.WaitForInput(2'000'000);
  int waiting = 0;
  for (int tries = 0; tries < 100 && waiting < static_cast<int>(sent.size()); ++tries) {
    ASSERT_EQ(port.BytesWaiting(waiting), 0);
    if (waiting < static_cast<int>(sent.size())) port.WaitForInput(20'000);
  }
  ASSERT_EQ(waiting, static_cast<int>(sent.size()));
  std::vector<std::uint8_t> received(sent.size());
  ASSERT_EQ(port.Read(received.data(), waiting), 0);
  EXPECT_EQ(received, sent);

  ASSERT_EQ(port.BytesWaiting(waiting), 0);
  EXPECT_EQ(waiting, 0);
  ASSERT_EQ(write(pty.master(), "abc", 3), 3);
  port.WaitForInput(2'000'000);
  ASSERT_EQ(port.Purge(), 0);
  ASSERT_EQ(port.BytesWaiting(waiting), 0);
  EXPECT_EQ(waiting, 0) << "purge discards waiting input";
}

TEST(SerialPort, ReportsADeviceThatWentAway) {
  PtyPair pty;
  platform::SerialPort port;
  ASSERT_EQ(port.Open(pty.path()), 0);
  pty.CloseMaster();  // like pulling a USB adapter
  int waiting = 0;
  EXPECT_EQ(port.BytesWaiting(waiting), EIO);
  const std::uint8_t byte = 0xF0;
  EXPECT_NE(port.Write(&byte, 1), 0);
}

}  // namespace
