#pragma once

#include <string>

namespace platform::posix {

// The kernel's name of the tty behind a device path ("ttyUSB0"), links
// followed; "" when the path leads nowhere.
std::string KernelName(const std::string& devicePath);

// The sysfs folder of the USB device a tty belongs to: the first folder
// above the tty that holds idVendor. Interfaces lie below it and hubs above
// it, and only the device's own folder speaks of the adapter (a root hub's
// "serial" is its controller's address). "" for a tty on no USB device.
// `sysfs` is where sysfs is mounted.
std::string UsbDeviceFolder(const std::string& devicePath, const std::string& sysfs = "/sys");

// The first line of a file, "" when it cannot be read.
std::string ReadFirstLine(const std::string& path);

}  // namespace platform::posix
