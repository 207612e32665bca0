#include "platform/posix/usb_sysfs.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

namespace platform::posix {
namespace {

// tty, interface, device: a USB serial tty lies one or two levels below its
// device; a few more are allowed for drivers that nest deeper.
constexpr int kMostLevelsUp = 4;

std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string KernelName(const std::string& devicePath) {
  char resolved[PATH_MAX];
  if (!realpath(devicePath.c_str(), resolved)) return {};
  const std::string path(resolved);
  return path.substr(path.find_last_of('/') + 1);
}

std::string UsbDeviceFolder(const std::string& devicePath, const std::string& sysfs) {
  const std::string name = KernelName(devicePath);
  if (name.empty()) return {};
  char resolved[PATH_MAX];
  if (!realpath((sysfs + "/class/tty/" + name + "/device").c_str(), resolved)) return {};
  std::string folder(resolved);
  for (int up = 0; up < kMostLevelsUp && folder.size() > 1; ++up) {
    if (Exists(folder + "/idVendor")) return folder;
    folder = Folder(folder);
  }
  return {};
}

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace platform::posix
