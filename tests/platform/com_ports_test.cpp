#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/com_ports.h"
#include "platform/port_adapter.h"
#include "platform/posix/usb_sysfs.h"

namespace {

namespace fs = std::filesystem;

class PortMapFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("veltrona-ports-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    setenv("VELTRONA_PORTS", folder_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VELTRONA_PORTS");
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

TEST_F(PortMapFolder, ResolvesNumbersThroughTheMapThenFixedRanges) {
  fs::create_symlink("/dev/null", folder_ / "com5");
  fs::create_symlink("/dev/null", folder_ / "com60");

  const struct {
    int number;
    std::string path;
  } cases[] = {
      {5, (folder_ / "com5").string()},   // the map wins over ttyS4
      {60, (folder_ / "com60").string()}, // 49-64 exist only through the map
      {1, "/dev/ttyS0"},
      {16, "/dev/ttyS15"},
      {17, "/dev/ttyUSB0"},
      {32, "/dev/ttyUSB15"},
      {33, "/dev/ttyACM0"},
      {48, "/dev/ttyACM15"},
      {49, ""},
      {0, ""},
      {65, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ComPortDevicePath(c.number), c.path) << "COM" << c.number;
}

TEST_F(PortMapFolder, ListsMappedPortsWhoseDeviceIsPresent) {
  fs::create_symlink("/dev/null", folder_ / "com50");
  fs::create_symlink("/dev/veltrona-absent", folder_ / "com51");
  bool found50 = false, found51 = false;
  unsigned previous = 0;
  for (const platform::ComPortInfo& port : platform::ListComPorts()) {
    EXPECT_GT(port.number, previous) << "ascending, no duplicates";
    previous = port.number;
    found50 |= port.number == 50;
    found51 |= port.number == 51;
  }
  EXPECT_TRUE(found50);
  EXPECT_FALSE(found51) << "a link to a missing device is no port";
}

}  // namespace

namespace {

// The adapter named in a device record: the by-id link the port map leads
// through, as udev names it after maker, model and serial number.
TEST_F(PortMapFolder, TheAdapterIsTheByIdNameTheMapLeadsThrough) {
  fs::create_directories(folder_ / "serial" / "by-id");
  const fs::path byId = folder_ / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A12345-if00-port0";
  fs::create_symlink("/dev/null", byId);
  fs::create_symlink(byId, folder_ / "com5");                        // straight there
  fs::create_symlink("serial/by-id/" + byId.filename().string(), folder_ / "com6");  // relative
  fs::create_symlink(folder_ / "com5", folder_ / "com7");            // through another map entry
  fs::create_symlink("/dev/null", folder_ / "com8");                 // no adapter named

  const struct {
    const char* link;
    const char* adapter;
  } cases[] = {
      {"com5", "usb-FTDI_FT232R_USB_UART_A12345-if00-port0"},
      {"com6", "usb-FTDI_FT232R_USB_UART_A12345-if00-port0"},
      {"com7", "usb-FTDI_FT232R_USB_UART_A12345-if00-port0"},
      {"com8", ""},
      {"com9", ""},  // no such entry
  };
  for (const auto& c : cases) EXPECT_EQ(platform::SerialAdapterName((folder_ / c.link).string()), c.adapter) << c.link;
  // An adapter that was unplugged keeps its name: the link is read, not followed to the end.
  fs::remove(byId);
  EXPECT_EQ(platform::SerialAdapterName((folder_ / "com5").string()), "usb-FTDI_FT232R_USB_UART_A12345-if00-port0");
}

// Where the adapter's serial number and product text are read: the USB
// device's own folder, never a hub above it (a root hub's "serial" is its
// controller's address, the same for every adapter on it).
TEST_F(PortMapFolder, TheUsbDeviceIsTheFolderWithIdVendorAboveTheTty) {
  const fs::path sys = folder_ / "sys";
  const fs::path hub = sys / "devices" / "pci0000:00" / "0000:00:14.0" / "usb1";
  const auto write = [](const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
  };
  write(hub / "idVendor", "1d6b");
  write(hub / "serial", "0000:00:14.0");
  write(hub / "1-2" / "idVendor", "1a86");  // an adapter without a serial number
  write(hub / "1-3" / "idVendor", "0403");
  write(hub / "1-3" / "serial", "A12345");
  write(sys / "devices" / "platform" / "serial8250" / "driver_override", "");
  // A USB serial tty lies below its interface; an ACM tty's device is the
  // interface itself; a UART's is a platform device.
  const struct {
    const char* tty;
    fs::path device;
    fs::path usbDevice;  // empty: none
    const char* serial;
  } cases[] = {
      {"ttyUSB0", hub / "1-2" / "1-2:1.0" / "ttyUSB0", hub / "1-2", ""},
      {"ttyACM0", hub / "1-3" / "1-3:1.0", hub / "1-3", "A12345"},
      {"ttyS0", sys / "devices" / "platform" / "serial8250", "", ""},
  };
  fs::create_directories(sys / "class" / "tty");
  fs::create_directories(folder_ / "dev");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tty);
    fs::create_directories(c.device);
    fs::create_directories(sys / "class" / "tty" / c.tty);
    fs::create_symlink(c.device, sys / "class" / "tty" / c.tty / "device");
    write(folder_ / "dev" / c.tty, "");
    const std::string found = platform::posix::UsbDeviceFolder((folder_ / "dev" / c.tty).string(), sys.string());
    EXPECT_EQ(found, c.usbDevice.string());
    EXPECT_EQ(platform::posix::ReadFirstLine(found + "/serial"), c.serial);
  }
}

}  // namespace
