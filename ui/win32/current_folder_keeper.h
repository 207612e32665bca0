#pragma once

#include <string>

namespace ui::win32 {

// Puts the process's current folder back when it goes. The open-file dialog
// moves it to the folder the user picked from (its OFN_NOCHANGEDIR does
// nothing there), which would keep a USB stick in use until the program
// ends and move a log folder given as a relative path.
class CurrentFolderKeeper {
 public:
  CurrentFolderKeeper();
  ~CurrentFolderKeeper();
  CurrentFolderKeeper(const CurrentFolderKeeper&) = delete;
  CurrentFolderKeeper& operator=(const CurrentFolderKeeper&) = delete;

 private:
  std::wstring m_folder;  // empty when it could not be read
};

}  // namespace ui::win32
