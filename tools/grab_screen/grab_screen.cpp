// Saves a rectangle of the X screen as a PNG, the way the Linux window's
// renderer grabs its windows, for pictures of windows that are not our Qt
// ones (the Windows program under Wine).
// Usage: veltrona_grab_screen OUTPUT.png X Y WIDTH HEIGHT
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

namespace {

// A whole number from the command line; false for anything else.
bool ReadNumber(const char* text, int& value) {
  char* end = nullptr;
  long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number < 0 || number > 100000) return false;
  value = static_cast<int>(number);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int x = 0, y = 0, width = 0, height = 0;
  if (argc != 6 || !ReadNumber(argv[2], x) || !ReadNumber(argv[3], y) || !ReadNumber(argv[4], width) ||
      !ReadNumber(argv[5], height) || width == 0 || height == 0) {
    std::fprintf(stderr, "usage: %s OUTPUT.png X Y WIDTH HEIGHT (pixels of the screen)\n", argv[0]);
    return 2;
  }
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::fprintf(stderr, "%s: no screen\n", argv[0]);
    return 1;
  }
  QPixmap picture = screen->grabWindow(0, x, y, width, height);
  if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[1]);
    return 1;
  }
  std::printf("wrote %s\n", argv[1]);
  return 0;
}
