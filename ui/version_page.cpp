#include "ui/version_page.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

namespace {

// Hands the address to the desktop's browser; a failure goes unnoticed.
void OpenAddress(const QLabel* label) {
  if (label) QDesktopServices::openUrl(QUrl(label->text()));
}

}  // namespace

C_Version::C_Version(QWidget* parent) : CTemplatePage(kTemplate, parent) { setObjectName(QStringLiteral("C_Version")); }

void C_Version::DoDataExchange() {
  Bind(m_stProgramVersion, kIdProgramVersion);
  Bind(m_stLink1, kIdLink1);
  Bind(m_stLink2, kIdLink2);
  Bind(m_stPicture, kIdPicture);
  // The labels report clicks to the page, as a notifying static does.
  for (QLabel* link : {m_stLink1, m_stLink2}) {
    if (link) link->installEventFilter(this);
  }
}

bool C_Version::OnInitDialog() {
  m_stProgramVersion->setText(QStringLiteral("%1\n(%2)").arg(QLatin1String(kProgramVersion), QLatin1String(kReleaseDate)));
  m_stLink1->setText(QLatin1String(kMakerAddress));
  m_stLink2->setText(QLatin1String(kSecondAddress));
  m_stLink1->setVisible(false);
  m_stLink2->setVisible(false);
  return true;
}

bool C_Version::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == m_stLink1) OnClick_Link1();
    if (watched == m_stLink2) OnClick_Link2();
  }
  return CTemplatePage::eventFilter(watched, event);
}

void C_Version::OnClick_Link1() { OpenAddress(m_stLink1); }
void C_Version::OnClick_Link2() { OpenAddress(m_stLink2); }
