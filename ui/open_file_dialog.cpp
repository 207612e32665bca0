#include "ui/open_file_dialog.h"

#include <QFileDialog>
#include <QStringList>

#include <utility>

namespace ui {
namespace {

std::function<std::optional<QString>(QWidget*)>& Chooser() {
  static std::function<std::optional<QString>(QWidget*)> chooser;
  return chooser;
}

}  // namespace

std::optional<QString> ChooseUpdateFile(QWidget* owner) {
  if (Chooser()) return Chooser()(owner);
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QStringLiteral("Encrypted Update (*.enc)"));
  dialog.setDefaultSuffix(QStringLiteral("enc"));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first();
}

void SetUpdateFileChooser(std::function<std::optional<QString>(QWidget*)> chooser) { Chooser() = std::move(chooser); }

}  // namespace ui
