// Paints Veltrona's artwork: the program icon (32 x 32) and the version
// page's brand picture (300 x 63, word-mark and figure). Each is written
// twice, as PNG for the Qt window and as ICO / BMP for the Windows
// resources (the cross build has no Qt to convert them). The files are
// committed under res/; run res/artwork/render after changing this file.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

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

QImage PaintIcon() {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kTealLight);
  p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
  PaintChipFigure(p, QRectF(2, 2, 28, 28), 3);
  p.end();
  return image;
}

QImage PaintPicture() {
  QImage image(300, 63, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient band(0, 0, 300, 0);
  band.setColorAt(0, Qt::white);
  band.setColorAt(1, QColor(0xe6, 0xf6, 0xf4));
  p.fillRect(image.rect(), band);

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

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s ICON.png ICON.ico PICTURE.png PICTURE.bmp\n", argv[0]);
    return 2;
  }
  const QImage icon = PaintIcon();
  // The picture is a 16-bit colour picture; both files carry the same
  // reduced colours.
  const QImage picture = PaintPicture().convertToFormat(QImage::Format_RGB16);
  bool ok = icon.save(QString::fromLocal8Bit(argv[1]), "PNG");
  ok = icon.save(QString::fromLocal8Bit(argv[2]), "ICO") && ok;
  ok = picture.save(QString::fromLocal8Bit(argv[3]), "PNG") && ok;
  ok = picture.save(QString::fromLocal8Bit(argv[4]), "BMP") && ok;
  return ok ? 0 : 1;
}
