#include "window_actions.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/wide_text.h"
#include "ui/property_com_port.h"

namespace win32_window_test {
namespace {

constexpr int kComPage = CProperty_COM_port::kTemplate;

int IndexOfData(HWND list, int data) {
  const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (SendMessageW(list, CB_GETITEMDATA, i, 0) == data) return i;
  }
  return -1;
}

}  // namespace

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool Enabled(HWND window) { return window && IsWindowEnabled(window); }

void PickListEntry(WindowUnderTest& window, int id, int index) {
  HWND list = window.Control(kComPage, id);
  ASSERT_TRUE(Enabled(list));
  SendMessageW(list, CB_SETCURSEL, index, 0);
  SendMessageW(window.Page(kComPage), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void PickPort(WindowUnderTest& window, int port) {
  const int index = IndexOfData(window.Control(kComPage, CProperty_COM_port::kIdPort), port);
  ASSERT_GE(index, 1) << "COM " << port << " is not in the port list";
  PickListEntry(window, CProperty_COM_port::kIdPort, index);
}

void TypeFile(WindowUnderTest& window, const std::string& path) {
  HWND field = window.Control(kComPage, CProperty_COM_port::kIdFile);
  ASSERT_TRUE(Enabled(field));
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(platform::win32::Widen(path).c_str()));
}

void PostClick(WindowUnderTest& window, int id) {
  HWND button = window.Control(kComPage, id);
  ASSERT_TRUE(Enabled(button)) << "button " << id << " is disabled";
  PostMessageW(button, BM_CLICK, 0, 0);
}

}  // namespace win32_window_test
