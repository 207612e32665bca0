// Port numbers on Windows: COMn is the device \\.\COMn, and the system's
// list of MS-DOS device names tells which numbers are present.
#include "platform/com_ports.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr int kFirstPort = 1;
constexpr int kLastPort = 64;
constexpr DWORD kNameListSize = 65535;

bool StartsWithCom(const char* name) {
  return std::toupper(static_cast<unsigned char>(name[0])) == 'C' &&
         std::toupper(static_cast<unsigned char>(name[1])) == 'O' &&
         std::toupper(static_cast<unsigned char>(name[2])) == 'M';
}

// What the system says is behind a name ("\Device\Serial0"); "" when it
// says nothing.
std::string DeviceBehind(const std::string& name) {
  char target[1024];
  DWORD length = QueryDosDeviceA(name.c_str(), target, sizeof target);
  return length > 0 ? std::string(target) : std::string();
}

}  // namespace

const char* ComPortNamingHelp() {
  return "Ports: COMn is the Windows serial port COMn (\\\\.\\COMn); the Device Manager\n"
         "shows which number an adapter got.\n";
}

std::string ComPortMapFolder() { return {}; }

std::string ComPortDevicePath(int number) {
  if (number < kFirstPort || number > kLastPort) return {};
  return "\\\\.\\COM" + std::to_string(number);
}

std::vector<ComPortInfo> ListComPorts() {
  std::vector<ComPortInfo> ports;
  std::string names(kNameListSize, '\0');
  DWORD length = QueryDosDeviceA(nullptr, names.data(), kNameListSize);
  if (length == 0) return ports;  // no second way of asking
  // NUL-ended names, the whole list ended by an empty one.
  for (const char* name = names.c_str(); *name != '\0' && name < names.c_str() + length;
       name += std::strlen(name) + 1) {
    if (std::strlen(name) <= 3 || !StartsWithCom(name)) continue;
    int number = std::atoi(name + 3);
    if (number < kFirstPort || number > kLastPort) continue;
    if (std::any_of(ports.begin(), ports.end(), [&](const ComPortInfo& p) { return p.number == unsigned(number); })) {
      continue;
    }
    ports.push_back({static_cast<unsigned>(number), ComPortDevicePath(number), DeviceBehind(name)});
  }
  std::sort(ports.begin(), ports.end(), [](const ComPortInfo& a, const ComPortInfo& b) { return a.number < b.number; });
  return ports;
}

}  // namespace platform
