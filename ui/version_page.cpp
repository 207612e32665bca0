#include "ui/version_page.h"

#include <string>

C_Version::C_Version(ui::Face& face) : CTemplatePage(face, kTemplate) {}

bool C_Version::OnInitDialog() {
  ui::DialogWindow& page = *Window();
  page.SetText(kIdProgramVersion, std::string(kProgramVersion) + "\n(" + kReleaseDate + ")");
  page.SetText(kIdLink1, kMakerAddress);
  page.SetText(kIdLink2, kSecondAddress);
  page.Show(kIdLink1, false);
  page.Show(kIdLink2, false);
  return true;
}

void C_Version::OnNotice(int controlId, ui::Notice notice) {
  if (notice != ui::Notice::Clicked) return;
  if (controlId == kIdLink1) OnClick_Link1();
  if (controlId == kIdLink2) OnClick_Link2();
}

// The label's own text is the address; the desktop's browser opens it.
void C_Version::OnClick_Link1() { m_face.OpenAddress(Window()->Text(kIdLink1)); }
void C_Version::OnClick_Link2() { m_face.OpenAddress(Window()->Text(kIdLink2)); }
