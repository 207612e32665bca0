#pragma once

#include <string>
#include <vector>

namespace platform {

// Ports are known to users by number (COM1 to COM64). Here is how a number
// becomes a device and which numbers are present.
constexpr int kFirstComPort = 1;
constexpr int kLastComPort = 64;

struct ComPortInfo {
  unsigned number = 0;
  std::string devicePath;   // what the number resolves to
  std::string description;  // USB product text where the system has one
};

// The device path behind port `number`, or "" when the number maps to none.
std::string ComPortDevicePath(int number);

// The folder of user-made port names (symbolic links named comN).
std::string ComPortMapFolder();

// The ports present on this machine, in ascending order of number.
std::vector<ComPortInfo> ListComPorts();

// How port numbers become devices here, for the program's help text.
const char* ComPortNamingHelp();

}  // namespace platform
