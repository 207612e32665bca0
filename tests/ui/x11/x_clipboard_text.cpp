// Prints the text of the X clipboard (the CLIPBOARD selection) on standard
// output. The X server knows a window's caption but not the text inside it;
// a message box copies its caption, text and buttons to the clipboard on
// Ctrl+C, as a person might, and the walkthrough reads them back with this.
// Exit status 1 when the clipboard holds no text.
#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
  if (text.isEmpty()) return 1;
  std::fputs(text.toUtf8().constData(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
