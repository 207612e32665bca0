#pragma once

#include <cstdint>
#include <string>

// The bootloader's identity from its handshake answer FE major minor id FF.
struct BootloaderInfo {
  std::uint8_t byVersionMajor = 0;
  std::uint8_t byVersionMinor = 0;
  std::uint8_t byDeviceId = 0;
};

// The text shown for a device id ("Ardel found", ...).
void FormatDeviceName(int id, std::string& text);

// The version as the window shows it: "1.05" from major 1, minor 5.
std::string BootloaderVersionText(const BootloaderInfo& info);
