#include "ui/qt/dialog_units.h"

#include <QFontMetrics>

namespace ui {
namespace {

// Rounded units * numerator / denominator, as the dialog manager computes it.
int Scale(int units, int numerator, int denominator) {
  long long product = static_cast<long long>(units) * numerator;
  long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// The average width is taken over the 52 letters and rounded, so a single
// wide or narrow glyph does not move every control.
int AverageLetterWidth(const QFontMetrics& metrics) {
  static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int total = metrics.horizontalAdvance(kLetters);
  return (total / 26 + 1) / 2;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font)
    : DialogUnits(AverageLetterWidth(QFontMetrics(font)), QFontMetrics(font).height()) {}

DialogUnits::DialogUnits(int averageCharWidth, int charHeight)
    : m_averageCharWidth(averageCharWidth > 0 ? averageCharWidth : 1), m_charHeight(charHeight > 0 ? charHeight : 1) {}

int DialogUnits::ToPixelsX(int units) const { return Scale(units, m_averageCharWidth, 4); }
int DialogUnits::ToPixelsY(int units) const { return Scale(units, m_charHeight, 8); }

QRect DialogUnits::ToPixels(const QRect& units) const {
  return QRect(ToPixelsX(units.x()), ToPixelsY(units.y()), ToPixelsX(units.width()), ToPixelsY(units.height()));
}

QSize DialogUnits::ToPixels(const QSize& units) const {
  return QSize(ToPixelsX(units.width()), ToPixelsY(units.height()));
}

}  // namespace ui
