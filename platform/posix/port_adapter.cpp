#include "platform/port_adapter.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

namespace platform {
namespace {

constexpr int kMostLinksFollowed = 16;
constexpr int kLevelsUpToTheUsbDevice = 4;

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

// The serial number of the USB device above the tty in sysfs, if any.
std::string UsbSerialNumber(const std::string& devicePath) {
  char resolved[PATH_MAX];
  if (!realpath(devicePath.c_str(), resolved)) return {};
  const std::string device = "/sys/class/tty/" + BaseName(resolved) + "/device";
  if (!realpath(device.c_str(), resolved)) return {};
  std::string folder(resolved);
  for (int up = 0; up < kLevelsUpToTheUsbDevice && folder.size() > 1; ++up) {
    std::ifstream in(folder + "/serial");
    std::string serial;
    if (std::getline(in, serial) && !serial.empty()) return serial;
    folder = Folder(folder);
  }
  return {};
}

}  // namespace

std::string SerialAdapterName(const std::string& devicePath) {
  if (devicePath.empty()) return {};
  std::string name = ByIdName(devicePath);
  return name.empty() ? UsbSerialNumber(devicePath) : name;
}

}  // namespace platform
