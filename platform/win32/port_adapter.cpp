// The USB serial number behind a COM port, from the device tree: the port's
// device node or one of its parents is the USB device, whose instance ID
// ends in the serial number the adapter reports (USB\VID_0403&PID_6001\A5XK3RJT).
// Where the adapter reports none, Windows makes up that last part, and a
// made-up one always holds an '&': such a port has no name to record.
#include "platform/port_adapter.h"

#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// The device setup class "Ports (COM & LPT)".
constexpr GUID kPortsClass = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
constexpr int kLevelsUpToTheUsbDevice = 3;

// "COM3" from "\\.\COM3".
std::wstring PortName(const std::string& devicePath) {
  const std::size_t slash = devicePath.find_last_of('\\');
  return win32::Widen(slash == std::string::npos ? devicePath : devicePath.substr(slash + 1));
}

std::wstring RegistryText(HKEY key, const wchar_t* name) {
  wchar_t value[64] = {};
  DWORD type = 0;
  DWORD size = sizeof value - sizeof(wchar_t);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return {};
  }
  return value;
}

// The device node of the port called `portName`, or 0.
DEVINST PortDeviceNode(const std::wstring& portName) {
  HDEVINFO set = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return 0;
  DEVINST found = 0;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; found == 0 && SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    if (key == INVALID_HANDLE_VALUE) continue;
    if (CompareStringOrdinal(RegistryText(key, L"PortName").c_str(), -1, portName.c_str(), -1, TRUE) == CSTR_EQUAL) {
      found = device.DevInst;
    }
    RegCloseKey(key);
  }
  SetupDiDestroyDeviceInfoList(set);
  return found;
}

std::wstring InstanceId(DEVINST node) {
  wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
  return CM_Get_Device_IDW(node, id, MAX_DEVICE_ID_LEN, 0) == CR_SUCCESS ? std::wstring(id) : std::wstring();
}

}  // namespace

std::string SerialAdapterName(const std::string& devicePath) {
  DEVINST node = devicePath.empty() ? 0 : PortDeviceNode(PortName(devicePath));
  for (int level = 0; node != 0 && level <= kLevelsUpToTheUsbDevice; ++level) {
    const std::wstring id = InstanceId(node);
    if (id.rfind(L"USB\\", 0) == 0 && id.find(L"&MI_") == std::wstring::npos) {
      // The USB device itself (an interface carries &MI_): its instance id
      // ends in its serial number, or in one the system made up (with '&')
      // when it has none. A hub above it is not the adapter.
      const std::size_t last = id.find_last_of(L'\\');
      if (last == std::wstring::npos || id.find(L'&', last) != std::wstring::npos) return {};
      return win32::Narrow(id.substr(last + 1));
    }
    DEVINST parent = 0;
    if (CM_Get_Parent(&parent, node, 0) != CR_SUCCESS) break;
    node = parent;
  }
  return {};
}

}  // namespace platform
