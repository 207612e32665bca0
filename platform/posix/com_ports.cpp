// Port numbers on Linux: a user-made map first (symbolic links named comN,
// like a Wine dosdevices folder, so a name can point at /dev/serial/by-id/...
// and survive replugging), then fixed ranges of the usual device names.
#include "platform/com_ports.h"
#include "platform/posix/usb_sysfs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform {
namespace {

struct FixedRange {
  int firstNumber;
  const char* devicePrefix;
};
// COM1-16 = ttyS0-15, COM17-32 = ttyUSB0-15, COM33-48 = ttyACM0-15;
// COM49-64 exist only through the map.
constexpr FixedRange kFixedRanges[] = {{1, "ttyS"}, {17, "ttyUSB"}, {33, "ttyACM"}};

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::string MappedPath(int number) {
  std::string folder = ComPortMapFolder();
  if (folder.empty()) return {};
  for (const char* name : {"com", "COM"}) {
    std::string link = folder + "/" + name + std::to_string(number);
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) return link;
  }
  return {};
}

std::string FixedPath(int number) {
  for (const FixedRange& range : kFixedRanges) {
    if (number >= range.firstNumber && number < range.firstNumber + 16) {
      return std::string("/dev/") + range.devicePrefix + std::to_string(number - range.firstNumber);
    }
  }
  return {};
}

// The kernel makes ttyS0..31 whether or not a UART sits behind them; sysfs
// tells a real one by its port type (0 is "unknown").
bool IsRealPort(const std::string& devicePath) {
  std::string name = posix::KernelName(devicePath);
  if (name.rfind("ttyS", 0) != 0) return true;
  std::string type = posix::ReadFirstLine("/sys/class/tty/" + name + "/type");
  return !type.empty() && type != "0";
}

// "FT232R USB UART" and the like: the product text of the USB device above
// the tty, where there is one.
std::string UsbDescription(const std::string& devicePath) {
  const std::string device = posix::UsbDeviceFolder(devicePath);
  if (device.empty()) return {};
  const std::string product = posix::ReadFirstLine(device + "/product");
  if (product.empty()) return {};
  const std::string maker = posix::ReadFirstLine(device + "/manufacturer");
  return maker.empty() ? product : maker + " " + product;
}

}  // namespace

const char* ComPortNamingHelp() {
  return "Ports: COMn is the link 'comn' in $VELTRONA_PORTS (default ~/.config/veltrona/ports)\n"
         "if there is one, else COM1-16 /dev/ttyS0-15, COM17-32 /dev/ttyUSB0-15,\n"
         "COM33-48 /dev/ttyACM0-15. The manual page veltrona(1) says more.\n";
}

std::string ComPortMapFolder() {
  if (const char* folder = std::getenv("VELTRONA_PORTS"); folder && *folder) return folder;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/veltrona/ports";
  return {};
}

std::string ComPortDevicePath(int number) {
  if (number < kFirstComPort || number > kLastComPort) return {};
  std::string mapped = MappedPath(number);
  return mapped.empty() ? FixedPath(number) : mapped;
}

std::vector<ComPortInfo> ListComPorts() {
  std::vector<ComPortInfo> ports;
  for (int number = kFirstComPort; number <= kLastComPort; ++number) {
    std::string path = ComPortDevicePath(number);
    if (path.empty() || !Exists(path) || !IsRealPort(path)) continue;
    ports.push_back({static_cast<unsigned>(number), path, UsbDescription(path)});
  }
  return ports;
}

}  // namespace platform
