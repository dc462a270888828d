#include "ui/fitting_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

double widthOf(const QFont& font, const QString& text) {
  return QFontMetricsF(font).horizontalAdvance(text);
}

QFont resized(QFont font, double size) {
  if (font.pixelSize() > 0) {
    font.setPixelSize(std::max(1, static_cast<int>(std::floor(size))));
  } else {
    font.setPointSizeF(std::max(1.0, size));
  }
  return font;
}

double sizeOf(const QFont& font) {
  return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

}  // namespace

QFont FittingLabel::fittedFont(const QString& text) const {
  const QFont base = font();
  const double room = contentsRect().width();
  const double width = widthOf(base, text);
  if (width <= room || room <= 0) return base;
  // Scaled by the shortfall, then a size at a time until the text fits.
  QFont fitted = resized(base, sizeOf(base) * room / width);
  while (widthOf(fitted, text) > room && sizeOf(fitted) > 1) {
    fitted = resized(fitted, sizeOf(fitted) - 1);
  }
  return fitted;
}

void FittingLabel::paintEvent(QPaintEvent* event) {
  const QFont fitted = fittedFont(text());
  if (fitted == font()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setFont(fitted);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(contentsRect(), static_cast<int>(alignment()), text());
}
