#pragma once

#include "ui/template_page.h"

// The "Version" page: the program's version and release date beside the
// brand picture. Its two web-address labels stay hidden.
class C_Version : public CTemplatePage {
 public:
  static constexpr int kTemplate = 108;
  enum ControlId { kIdProgramVersion = 1008, kIdLink1 = 1009, kIdLink2 = 1010, kIdPicture = 1012 };
  static constexpr char kProgramVersion[] = "Vers.: 1.1.2.3";
  static constexpr char kReleaseDate[] = "15.03.2007";
  static constexpr char kMakerAddress[] = "https://veltrona.example.org/";
  static constexpr char kSecondAddress[] = "https://veltrona.example.org/support/";

  explicit C_Version(ui::Face& face);

  void OnClick_Link1();
  void OnClick_Link2();

 protected:
  bool OnInitDialog() override;
  void OnNotice(int controlId, ui::Notice notice) override;
};
