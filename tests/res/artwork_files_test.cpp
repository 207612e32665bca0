// The icon and the picture are committed twice, as PNG for the Qt window
// and as ICO / BMP for the Windows resources. A repaint that wrote only one
// of them would give the two windows different artwork.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QString>

#include <set>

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

// Windows scales the windows to the screen's resolution: the icon comes in
// each size it asks for from 100 % to 200 % (small 16 to 32, large 32 to
// 64), and the picture also at 150 % and 200 %, so nothing is stretched.
TEST(ArtworkFiles, WindowsGetTheIconAndThePictureForEachScale) {
  const QString res = QStringLiteral(RES_DIR);
  QImageReader icon(res + "/icons/142.ico");
  std::set<int> sizes;
  for (int i = 0; i < icon.imageCount(); ++i) {
    ASSERT_TRUE(icon.jumpToImage(i));
    const QImage image = icon.read();
    ASSERT_FALSE(image.isNull()) << "image " << i;
    EXPECT_EQ(image.width(), image.height());
    EXPECT_TRUE(image.hasAlphaChannel()) << image.width();
    sizes.insert(image.width());
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 40, 48, 64}));
  const struct {
    const char* file;
    QSize size;
  } pictures[] = {{"pictures/146-150.bmp", QSize(450, 95)}, {"pictures/146-200.bmp", QSize(600, 126)}};
  for (const auto& picture : pictures) EXPECT_EQ(QImage(res + "/" + picture.file).size(), picture.size) << picture.file;
}

}  // namespace
