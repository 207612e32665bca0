#include "ui/win32/current_folder_keeper.h"

#include <windows.h>

namespace ui::win32 {

CurrentFolderKeeper::CurrentFolderKeeper() {
  // The first call gives the length with the ending NUL, the second the
  // folder without it.
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return;
  m_folder.resize(length);
  const DWORD written = GetCurrentDirectoryW(length, m_folder.data());
  m_folder.resize(written < length ? written : 0);
}

CurrentFolderKeeper::~CurrentFolderKeeper() {
  if (!m_folder.empty()) SetCurrentDirectoryW(m_folder.c_str());
}

}  // namespace ui::win32
