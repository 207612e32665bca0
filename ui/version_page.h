#pragma once

#include "ui/template_page.h"

class QLabel;

// The "Version" page: the program's version and release date beside the
// brand picture. Its two web-address labels stay hidden.
class C_Version : public CTemplatePage {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 108;
  enum ControlId { kIdProgramVersion = 1008, kIdLink1 = 1009, kIdLink2 = 1010, kIdPicture = 1012 };
  static constexpr char kProgramVersion[] = "Vers.: 1.1.2.3";
  static constexpr char kReleaseDate[] = "15.03.2007";
  static constexpr char kMakerAddress[] = "https://veltrona.example.org/";
  static constexpr char kSecondAddress[] = "https://veltrona.example.org/support/";

  explicit C_Version(QWidget* parent = nullptr);

 public slots:
  void OnClick_Link1();
  void OnClick_Link2();

 protected:
  void DoDataExchange() override;
  bool OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* m_stProgramVersion = nullptr;
  QLabel* m_stLink1 = nullptr;
  QLabel* m_stLink2 = nullptr;
  QLabel* m_stPicture = nullptr;
};
