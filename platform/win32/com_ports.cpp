// Port numbers on Windows: COMn is the device \\.\COMn. Each number is
// looked up by its own MS-DOS device name: the list of all names holds every
// drive, volume and device of the machine and outgrows any fixed buffer on a
// PC with many devices, which would leave the port list empty.
#include "platform/com_ports.h"

#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// A device name ("\Device\Serial0", "\Device\VCP0") is short; a longer
// answer is cut, which only shortens the description.
constexpr DWORD kTargetCapacity = 1024;

// True when the system knows the name COMn; `device` is what it says lies
// behind it.
bool LookUpPort(int number, std::string& device) {
  const std::wstring name = L"COM" + std::to_wstring(number);
  std::wstring target(kTargetCapacity, L'\0');
  const DWORD length = QueryDosDeviceW(name.c_str(), target.data(), kTargetCapacity);
  if (length == 0) return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
  device = win32::Narrow(target.c_str());  // the first of the NUL-ended names
  return true;
}

}  // namespace

const char* ComPortNamingHelp() {
  return "Ports: COMn is the Windows serial port COMn (\\\\.\\COMn); the Device Manager\n"
         "shows which number an adapter got.\n";
}

std::string ComPortMapFolder() { return {}; }

std::string ComPortDevicePath(int number) {
  if (number < kFirstComPort || number > kLastComPort) return {};
  return "\\\\.\\COM" + std::to_string(number);
}

std::vector<ComPortInfo> ListComPorts() {
  std::vector<ComPortInfo> ports;
  for (int number = kFirstComPort; number <= kLastComPort; ++number) {
    std::string device;
    if (LookUpPort(number, device)) ports.push_back({static_cast<unsigned>(number), ComPortDevicePath(number), device});
  }
  return ports;
}

}  // namespace platform
