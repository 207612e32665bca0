// Paints Veltrona's artwork: the program icon (32 x 32) and the version
// page's brand picture (300 x 63, word-mark and figure). Each is written
// twice, as PNG for the Qt window and as ICO / BMP for the Windows
// resources (the cross build has no Qt to convert them). Windows scales its
// windows to the screen's resolution, so the ICO holds the icon in every
// size Windows asks for from 100 % to 200 %, and the picture comes also at
// 150 % and 200 %. The files are committed under res/; run
// res/artwork/render after changing this file.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <vector>

namespace {

const QColor kInk(0x1d, 0x3b, 0x53);
const QColor kTeal(0x16, 0x9c, 0x94);
const QColor kTealLight(0x6f, 0xd6, 0xc8);
const QColor kAmber(0xf2, 0xa5, 0x2b);
const QColor kPin(0xb8, 0xc4, 0xcc);

// A chip seen from above with `pinsPerSide` pins left and right, and an
// arrow pointing into it: firmware going into the device.
void PaintChipFigure(QPainter& p, const QRectF& box, int pinsPerSide) {
  const qreal s = box.width();
  const QRectF body(box.left() + s * 0.22, box.top() + s * 0.10, s * 0.56, s * 0.80);
  const qreal pinLength = s * 0.14;
  const qreal pinThickness = body.height() / (pinsPerSide * 2.0 + 1);
  p.setPen(Qt::NoPen);
  p.setBrush(kPin);
  for (int i = 0; i < pinsPerSide; ++i) {
    qreal y = body.top() + pinThickness * (1 + 2 * i);
    p.drawRect(QRectF(body.left() - pinLength, y, pinLength, pinThickness));
    p.drawRect(QRectF(body.right(), y, pinLength, pinThickness));
  }
  QLinearGradient shade(body.topLeft(), body.bottomRight());
  shade.setColorAt(0, kInk.lighter(140));
  shade.setColorAt(1, kInk);
  p.setBrush(shade);
  p.drawRoundedRect(body, s * 0.06, s * 0.06);
  // The notch that marks pin 1.
  p.setBrush(kInk.darker(150));
  p.drawEllipse(QPointF(body.center().x(), body.top()), s * 0.07, s * 0.07);

  // A downward arrow in amber: the update.
  const qreal cx = body.center().x();
  const qreal w = body.width();
  QPainterPath arrow;
  arrow.moveTo(cx - w * 0.14, body.top() + body.height() * 0.20);
  arrow.lineTo(cx + w * 0.14, body.top() + body.height() * 0.20);
  arrow.lineTo(cx + w * 0.14, body.top() + body.height() * 0.52);
  arrow.lineTo(cx + w * 0.32, body.top() + body.height() * 0.52);
  arrow.lineTo(cx, body.top() + body.height() * 0.84);
  arrow.lineTo(cx - w * 0.32, body.top() + body.height() * 0.52);
  arrow.lineTo(cx - w * 0.14, body.top() + body.height() * 0.52);
  arrow.closeSubpath();
  p.setBrush(kAmber);
  p.drawPath(arrow);
}

// Drawn on a 32-pixel grid, scaled to `size`.
QImage PaintIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  p.setPen(Qt::NoPen);
  p.setBrush(kTealLight);
  p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
  PaintChipFigure(p, QRectF(2, 2, 28, 28), 3);
  p.end();
  return image;
}

// Drawn on the 300 x 63 grid, scaled by `percent`.
QImage PaintPicture(int percent) {
  QImage image((300 * percent + 50) / 100, (63 * percent + 50) / 100, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(percent / 100.0, percent / 100.0);
  QLinearGradient band(0, 0, 300, 0);
  band.setColorAt(0, Qt::white);
  band.setColorAt(1, QColor(0xe6, 0xf6, 0xf4));
  p.fillRect(QRectF(0, 0, 300, 63), band);

  PaintChipFigure(p, QRectF(6, 2, 59, 59), 4);

  // A serial line from the figure to the word-mark.
  p.setPen(QPen(kTeal, 2, Qt::DashLine, Qt::RoundCap));
  p.drawLine(QPointF(60, 47), QPointF(292, 47));

  QFont mark(QStringLiteral("DejaVu Sans"));
  mark.setStyleHint(QFont::SansSerif);
  mark.setPixelSize(30);
  mark.setWeight(QFont::Bold);
  mark.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  p.setFont(mark);
  p.setPen(kInk);
  p.drawText(QRectF(74, 2, 220, 38), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VELTRONA"));

  QFont line(mark);
  line.setPixelSize(10);
  line.setWeight(QFont::Normal);
  line.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  p.setFont(line);
  p.setPen(kTeal.darker(130));
  p.fillRect(QRectF(74, 41, 130, 13), band);
  p.drawText(QRectF(76, 41, 220, 13), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("firmware update tool"));
  p.end();
  return image;
}

// An icon file of several sizes, each a 32-bit DIB with its mask, which
// every Windows reads (Qt writes one image per file).
QByteArray IconFile(const std::vector<QImage>& images) {
  QByteArray header, directory, data;
  auto word = [](QByteArray& to, quint16 v) { to.append(char(v & 0xFF)).append(char(v >> 8)); };
  auto dword = [&](QByteArray& to, quint32 v) {
    word(to, quint16(v & 0xFFFF));
    word(to, quint16(v >> 16));
  };
  word(header, 0);
  word(header, 1);  // an icon
  word(header, quint16(images.size()));
  const int firstImage = 6 + 16 * int(images.size());
  for (const QImage& source : images) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray entry;
    dword(entry, 40);
    dword(entry, quint32(w));
    dword(entry, quint32(2 * h));  // colour and mask
    word(entry, 1);
    word(entry, 32);
    dword(entry, 0);
    dword(entry, quint32(w * h * 4 + maskStride * h));
    for (int i = 0; i < 4; ++i) dword(entry, 0);
    for (int y = h - 1; y >= 0; --y) {  // bottom-up
      const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
      for (int x = 0; x < w; ++x) dword(entry, line[x]);  // BGRA in memory
    }
    for (int y = h - 1; y >= 0; --y) {
      QByteArray row(maskStride, '\0');
      for (int x = 0; x < w; ++x) {
        if (qAlpha(image.pixel(x, y)) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
      }
      entry.append(row);
    }
    directory.append(char(w)).append(char(h)).append('\0').append('\0');
    word(directory, 1);
    word(directory, 32);
    dword(directory, quint32(entry.size()));
    dword(directory, quint32(firstImage + data.size()));
    data.append(entry);
  }
  return header + directory + data;
}

bool WriteFile(const char* path, const QByteArray& bytes) {
  QFile file(QString::fromLocal8Bit(path));
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s ICON.png ICON.ico PICTURE.png PICTURE.bmp PICTURE-150.bmp PICTURE-200.bmp\n",
                 argv[0]);
    return 2;
  }
  // The small icon and the large one at 100, 125, 150 and 200 %; the 32
  // first, for readers that take the first.
  std::vector<QImage> icons;
  for (int size : {32, 16, 20, 24, 40, 48, 64}) icons.push_back(PaintIcon(size));
  bool ok = icons.front().save(QString::fromLocal8Bit(argv[1]), "PNG");
  ok = WriteFile(argv[2], IconFile(icons)) && ok;
  // The picture is a 16-bit colour picture; PNG and BMP carry the same
  // reduced colours.
  const QImage picture = PaintPicture(100).convertToFormat(QImage::Format_RGB16);
  ok = picture.save(QString::fromLocal8Bit(argv[3]), "PNG") && ok;
  ok = picture.save(QString::fromLocal8Bit(argv[4]), "BMP") && ok;
  ok = PaintPicture(150).convertToFormat(QImage::Format_RGB16).save(QString::fromLocal8Bit(argv[5]), "BMP") && ok;
  ok = PaintPicture(200).convertToFormat(QImage::Format_RGB16).save(QString::fromLocal8Bit(argv[6]), "BMP") && ok;
  return ok ? 0 : 1;
}
