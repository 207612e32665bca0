#include "platform/port_adapter.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/posix/usb_sysfs.h"

namespace platform {
namespace {

constexpr int kMostLinksFollowed = 16;

std::string Folder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The first link on the way from `path` to the device that lies in a
// serial/by-id folder: udev names those after the adapter's maker, model
// and serial number, and they survive replugging.
std::string ByIdName(std::string path) {
  for (int step = 0; step < kMostLinksFollowed; ++step) {
    if (EndsWith(Folder(path), "/serial/by-id")) return BaseName(path);
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0) return {};
    target[length] = '\0';
    path = target[0] == '/' ? std::string(target) : Folder(path) + "/" + target;
  }
  return {};
}

// The serial number of the USB device the tty belongs to, if it has one.
std::string UsbSerialNumber(const std::string& devicePath) {
  const std::string device = posix::UsbDeviceFolder(devicePath);
  return device.empty() ? std::string() : posix::ReadFirstLine(device + "/serial");
}

}  // namespace

std::string SerialAdapterName(const std::string& devicePath) {
  if (devicePath.empty()) return {};
  std::string name = ByIdName(devicePath);
  return name.empty() ? UsbSerialNumber(devicePath) : name;
}

}  // namespace platform
