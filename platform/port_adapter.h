#pragma once

#include <string>

namespace platform {

// What names the adapter behind a serial device for a record of the update:
// its stable name under /dev/serial/by-id where the port map points there,
// else the USB serial number the system reports, else "" (a built-in port,
// a pseudo-terminal, or a system that does not say).
std::string SerialAdapterName(const std::string& devicePath);

}  // namespace platform
