#pragma once

#include <windows.h>

#include <vector>

#include "ui/face.h"

namespace ui::win32 {

// A copy of the program's dialog resource `templateNumber` with the window
// styles that make it a window of `kind`: a main window and a message are
// created hidden (they are shown once set up), a page is a hidden child
// whose controls the keyboard reaches from its parent's. Empty when the
// program has no such resource. DWORDs keep the copy aligned as the dialog
// manager requires.
std::vector<DWORD> LoadDialogTemplate(int templateNumber, WindowKind kind);

// The picture controls of a dialog resource (as LoadDialogTemplate returns
// it): control number and the number of the bitmap it shows.
struct PictureControl {
  int id;
  int bitmap;
};
std::vector<PictureControl> PictureControls(const std::vector<DWORD>& dialogTemplate);

}  // namespace ui::win32
