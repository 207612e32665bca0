// The icon and the picture are committed twice, as PNG for the Qt window
// and as ICO / BMP for the Windows resources. A repaint that wrote only one
// of them would give the two windows different artwork.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

namespace {

struct Pair {
  const char* png;
  const char* other;
  QSize size;
};

TEST(ArtworkFiles, WindowsFilesHoldThePixelsOfThePngs) {
  const QString res = QStringLiteral(RES_DIR);
  const Pair pairs[] = {
      {"icons/142.png", "icons/142.ico", QSize(32, 32)},
      {"pictures/146.png", "pictures/146.bmp", QSize(300, 63)},
  };
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.other);
    QImage png(res + "/" + pair.png);
    QImage other(res + "/" + pair.other);
    ASSERT_FALSE(png.isNull());
    ASSERT_FALSE(other.isNull()) << "cannot read it";
    EXPECT_EQ(png.size(), pair.size);
    ASSERT_EQ(other.size(), png.size());
    png = png.convertToFormat(QImage::Format_ARGB32);
    other = other.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < png.height(); ++y) {
      for (int x = 0; x < png.width(); ++x) differing += png.pixel(x, y) != other.pixel(x, y);
    }
    EXPECT_EQ(differing, 0) << "pixels that differ";
  }
}

}  // namespace
