#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace ui {

// Templates give positions in dialog units, which scale with the dialog's
// font: a horizontal unit is a quarter of the average character width, a
// vertical unit an eighth of the character height. The same template thus
// fits whatever font the system substitutes for the one it names.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int averageCharWidth, int charHeight);

  int ToPixelsX(int units) const;
  int ToPixelsY(int units) const;
  QRect ToPixels(const QRect& units) const;
  QSize ToPixels(const QSize& units) const;

  int AverageCharWidth() const { return m_averageCharWidth; }
  int CharHeight() const { return m_charHeight; }

 private:
  int m_averageCharWidth;
  int m_charHeight;
};

}  // namespace ui
