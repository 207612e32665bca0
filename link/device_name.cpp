#include <cstdio>

#include "link/bootloader_info.h"

void FormatDeviceName(int id, std::string& text) {
  switch (id) {
    case 1: text = "Ardel found"; return;
    case 2: text = "Brisko found"; return;
    case 3: text = "Calvent found"; return;
    case 4: text = "Dorrit found"; return;
    case 5: text = "Emberly found"; return;
    case 6: text = "Fennick"; return;  // these two carry no " found"
    case 7: text = "Garrow"; return;
    case 10: text = "Halvern found"; return;
    case 11: text = "Istrel found"; return;
    default: break;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "unknown device (Id=%i) found", id);
  text = buffer;
}

std::string BootloaderVersionText(const BootloaderInfo& info) {
  char text[16];
  std::snprintf(text, sizeof text, "%X.%.2X", info.byVersionMajor, info.byVersionMinor);
  return text;
}
