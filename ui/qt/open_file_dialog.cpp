#include "ui/qt/open_file_dialog.h"

#include <QFileDialog>
#include <QStringList>

namespace ui {

std::optional<QString> ChooseUpdateFile(QWidget* owner) {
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

}  // namespace ui
