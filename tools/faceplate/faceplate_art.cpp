#include "tools/faceplate/faceplate_art.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "audio/panel_key_table.h"
#include "ui/panel_geometry.h"

namespace {

// Uniform values in [-1, 1] from the raw output of a fixed-seed generator: the raw sequence of
// std::mt19937 is the same everywhere, the standard distributions are not.
class Grain {
 public:
  explicit Grain(uint32_t seed) : engine_(seed) {}
  double next() {
    return static_cast<double>(engine_()) / static_cast<double>(std::mt19937::max()) * 2.0 - 1.0;
  }

 private:
  std::mt19937 engine_;
};

// Box blur along one row, wrapping around, so that the grain becomes long horizontal strokes.
std::vector<double> smear(const std::vector<double>& row, int radius) {
  const int n = static_cast<int>(row.size());
  std::vector<double> out(row.size(), 0.0);
  double sum = 0.0;
  for (int i = -radius; i <= radius; ++i) sum += row[static_cast<size_t>((i + n) % n)];
  const double width = 2.0 * radius + 1.0;
  for (int x = 0; x < n; ++x) {
    out[static_cast<size_t>(x)] = sum / width;
    sum += row[static_cast<size_t>((x + radius + 1) % n)];
    sum -= row[static_cast<size_t>((x - radius + n) % n)];
  }
  return out;
}

int clampChannel(double v) {
  return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFont serif(double pixelSize, bool bold = false) {
  QFont font(kFaceplateSerif);
  font.setPixelSize(static_cast<int>(pixelSize));
  font.setItalic(true);
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferVerticalHinting);
  return font;
}

// Brushed metal: a light warm grey, lit from the upper left, with fine horizontal strokes.
QImage brushedMetal(int width, int height, QColor base, uint32_t seed) {
  QImage metal(width, height, QImage::Format_RGB32);
  Grain grain(seed);
  std::vector<double> row(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (double& v : row) v = grain.next();
    const std::vector<double> strokes = smear(smear(row, 14), 9);
    const double rowShade = 0.9 * grain.next();
    auto* line = reinterpret_cast<QRgb*>(metal.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const double fx = static_cast<double>(x) / width;
      const double fy = static_cast<double>(y) / height;
      // Light falls from the upper left; a broad soft sheen crosses the plate.
      const double light =
          5.0 - 11.0 * fx - 2.0 * fy + 2.0 * std::exp(-std::pow((fx - 0.3) / 0.18, 2));
      const double streak = 22.0 * strokes[static_cast<size_t>(x)];
      const double fine = 0.7 * grain.next();
      const double d = light + streak + rowShade + fine;
      line[x] = qRgb(clampChannel(base.red() + d), clampChannel(base.green() + d),
                     clampChannel(base.blue() + d));
    }
  }
  return metal;
}

// A brush of brushed metal whose grain lies one to one on the pixels of a picture drawn at
// `scale` pixels per panel pixel, so that a sharper picture gets finer grain, not larger.
QBrush metalBrush(int width, int height, QColor base, uint32_t seed, int scale) {
  QBrush brush(brushedMetal(width * scale, height * scale, base, seed));
  brush.setTransform(QTransform::fromScale(1.0 / scale, 1.0 / scale));
  return brush;
}

// The metal plate with rounded corners, black outside them, and a fine bevel at its edge.
void drawPlate(QPainter& p, int width, int height, int scale) {
  p.fillRect(0, 0, width, height, Qt::black);
  const QRectF plate(0.0, 0.0, width, height);
  p.setPen(Qt::NoPen);
  p.setBrush(metalBrush(width, height, QColor(243, 239, 234), 7150u, scale));
  p.drawRoundedRect(plate, 13, 13);

  QLinearGradient edge(0, 0, 0, height);
  edge.setColorAt(0.0, QColor(255, 255, 255, 200));
  edge.setColorAt(0.5, QColor(255, 255, 255, 40));
  edge.setColorAt(1.0, QColor(120, 112, 104, 170));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QBrush(edge), 1.0));
  p.drawRoundedRect(plate.adjusted(1.5, 1.5, -1.5, -1.5), 11.5, 11.5);
  p.setPen(QPen(QColor(70, 66, 62, 160), 1.0));
  p.drawRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), 12.5, 12.5);
}

// A slotted screw head sunk into the plate.
void drawScrew(QPainter& p, QPointF centre, double slotAngle) {
  const double r = 4.5;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 150));
  p.drawEllipse(centre + QPointF(0.4, 0.8), r + 0.8, r + 0.8);
  p.setBrush(QColor(90, 84, 78, 120));
  p.drawEllipse(centre - QPointF(0.3, 0.5), r + 0.6, r + 0.6);

  QRadialGradient head(centre - QPointF(1.5, 1.8), 2.2 * r);
  head.setColorAt(0.0, QColor(252, 250, 246));
  head.setColorAt(0.55, QColor(204, 199, 192));
  head.setColorAt(1.0, QColor(142, 136, 128));
  p.setBrush(head);
  p.setPen(QPen(QColor(110, 104, 98), 0.6));
  p.drawEllipse(centre, r, r);

  const double c = std::cos(slotAngle), s = std::sin(slotAngle);
  const QPointF a = centre + QPointF(-c * (r - 0.9), -s * (r - 0.9));
  const QPointF b = centre + QPointF(c * (r - 0.9), s * (r - 0.9));
  p.setPen(QPen(QColor(255, 255, 255, 170), 1.0, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(a + QPointF(0.35, 0.6), b + QPointF(0.35, 0.6));
  p.setPen(QPen(QColor(70, 64, 58), 1.2, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(a, b);
}

// The title line: maker, model and kind of instrument, centred over the display window.
void drawTitle(QPainter& p) {
  struct Part {
    QString text;
    QFont font;
  };
  const std::array<Part, 3> parts{{
      {QStringLiteral("Orrelin Laboratories"), serif(16)},
      {QStringLiteral("QX-7150"), serif(16, true)},
      {QStringLiteral("Frequency Counter - AC Voltmeter"), serif(16)},
  }};
  const double gap = 34.0;  // between two parts, with a small diamond in its middle
  double total = 2 * gap;
  for (const Part& part : parts) total += QFontMetricsF(part.font).horizontalAdvance(part.text);

  const double centre = (kDisplayLeft + kDisplayRight) / 2.0;
  const double baseline = 24.0;
  double x = centre - total / 2.0;
  const QColor ink(44, 34, 36);
  for (size_t i = 0; i < parts.size(); ++i) {
    p.setFont(parts[i].font);
    p.setPen(QColor(255, 255, 255, 170));
    p.drawText(QPointF(x + 0.3, baseline + 0.9), parts[i].text);
    p.setPen(ink);
    p.drawText(QPointF(x, baseline), parts[i].text);
    x += QFontMetricsF(parts[i].font).horizontalAdvance(parts[i].text);
    if (i + 1 < parts.size()) {
      const QPointF mid(x + gap / 2.0, baseline - 5.0);
      QPainterPath diamond;
      diamond.moveTo(mid + QPointF(0, -2.6));
      diamond.lineTo(mid + QPointF(2.6, 0));
      diamond.lineTo(mid + QPointF(0, 2.6));
      diamond.lineTo(mid + QPointF(-2.6, 0));
      diamond.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(150, 96, 100));
      p.drawPath(diamond);
      x += gap;
    }
  }
}

// The black display window, sunk into the plate behind a bevelled rim.
void drawDisplayWindow(QPainter& p) {
  const QRectF glass(kDisplayLeft, kDisplayTop, kDisplayRight - kDisplayLeft,
                     kDisplayBottom - kDisplayTop);
  QLinearGradient rim(0, glass.top() - 3, 0, glass.bottom() + 3);
  rim.setColorAt(0.0, QColor(128, 122, 116));
  rim.setColorAt(0.15, QColor(176, 170, 163));
  rim.setColorAt(0.85, QColor(236, 232, 226));
  rim.setColorAt(1.0, QColor(255, 255, 255));
  p.setPen(Qt::NoPen);
  p.setBrush(rim);
  p.drawRoundedRect(glass.adjusted(-3, -3, 3, 3), 10, 10);
  p.setBrush(QColor(40, 38, 36));
  p.drawRoundedRect(glass.adjusted(-1, -1, 1, 1), 8, 8);
  p.setBrush(Qt::black);
  p.drawRoundedRect(glass, 7, 7);

  // A faint sheen on the glass under its upper edge, clear of the readouts below it.
  QLinearGradient sheen(0, glass.top(), 0, glass.top() + 7);
  sheen.setColorAt(0.0, QColor(255, 255, 255, 34));
  sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setBrush(sheen);
  p.drawRoundedRect(QRectF(glass.left() + 1, glass.top() + 1, glass.width() - 2, 7), 6, 6);
}

// One raised key filling its rectangle: rose-grey face, lit edge above and left, shaded edge
// below and right, a soft shadow on the metal and the legend in italic serif.
void drawKey(QPainter& p, const PanelKeyRow& key) {
  const QRectF r(key.x, key.y, key.width, key.height);
  const double radius = 3.5;

  p.setPen(Qt::NoPen);
  for (int i = 4; i >= 1; --i) {
    p.setBrush(QColor(40, 30, 28, 16));
    p.drawRoundedRect(r.translated(0.8, 1.8).adjusted(-i * 0.6, -i * 0.6, i * 0.6, i * 0.6),
                      radius + i * 0.6, radius + i * 0.6);
  }

  QLinearGradient face(r.topLeft(), r.bottomLeft());
  face.setColorAt(0.0, QColor(226, 210, 210));
  face.setColorAt(0.45, QColor(210, 192, 193));
  face.setColorAt(1.0, QColor(184, 164, 167));
  p.setBrush(face);
  p.setPen(QPen(QColor(96, 80, 83), 1.0));
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

  QLinearGradient bevel(r.topLeft(), r.bottomRight());
  bevel.setColorAt(0.0, QColor(255, 248, 248, 235));
  bevel.setColorAt(0.5, QColor(240, 226, 227, 120));
  bevel.setColorAt(1.0, QColor(150, 128, 132, 220));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QBrush(bevel), 1.0));
  p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);

  const bool large = key.height > 30;
  p.setFont(serif(large ? 19 : 14, large));
  const QString legend = qs(key.legend);
  p.setPen(QColor(255, 246, 246, 150));
  p.drawText(r.translated(0.3, 0.9), Qt::AlignCenter, legend);
  p.setPen(QColor(50, 32, 36));
  p.drawText(r, Qt::AlignCenter, legend);
}

// A thin bracket over a group of keys, its ends turned down, with the group's caption in a gap
// in its middle.
void drawGroupBracket(QPainter& p, std::string_view group) {
  double left = 1e9, right = -1e9, top = 1e9;
  for (const PanelKeyRow& key : kPanelKeyTable) {
    if (!key.drawn || key.group != group) continue;
    left = std::min(left, static_cast<double>(key.x));
    right = std::max(right, static_cast<double>(key.x + key.width));
    top = std::min(top, static_cast<double>(key.y));
  }
  left -= 4.5;
  right += 3.5;
  const double y = top - 7.5;
  const double tick = 6.0;

  const QFont font = serif(12);
  const QString caption = qs(group);
  const QFontMetricsF metrics(font);
  const double textWidth = metrics.horizontalAdvance(caption);
  const double centre = (left + right) / 2.0;
  // A narrow group (a column of keys) gets a bracket wide enough to show some line beside its
  // caption.
  const double halfWidth = std::max((right - left) / 2.0, textWidth / 2.0 + 14.0);
  left = std::floor(centre - halfWidth) + 0.5;
  right = std::floor(centre + halfWidth) + 0.5;
  const double gapLeft = centre - textWidth / 2.0 - 4.0;
  const double gapRight = centre + textWidth / 2.0 + 4.0;

  const auto strokes = [&](QPointF offset) {
    QPainterPath path;
    path.moveTo(QPointF(left, y + tick) + offset);
    path.lineTo(QPointF(left, y) + offset);
    path.lineTo(QPointF(std::max(left, gapLeft), y) + offset);
    path.moveTo(QPointF(std::min(right, gapRight), y) + offset);
    path.lineTo(QPointF(right, y) + offset);
    path.lineTo(QPointF(right, y + tick) + offset);
    p.drawPath(path);
  };
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 190), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  strokes(QPointF(1.0, 1.0));
  p.setPen(QPen(QColor(92, 80, 80), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  strokes(QPointF(0.0, 0.0));

  p.setFont(font);
  const double baseline = std::round(y + (metrics.ascent() - metrics.descent()) / 2.0);
  p.setPen(QColor(255, 255, 255, 160));
  p.drawText(QPointF(centre - textWidth / 2.0 + 0.3, baseline + 0.9), caption);
  p.setPen(QColor(62, 46, 50));
  p.drawText(QPointF(centre - textWidth / 2.0, baseline), caption);
}

}  // namespace

QImage drawFaceplate(int scale) {
  QImage image(kFaceplateWidth * scale, kFaceplateHeight * scale, QImage::Format_RGB32);
  QPainter p(&image);
  p.scale(scale, scale);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);

  drawPlate(p, kFaceplateWidth, kFaceplateHeight, scale);
  drawScrew(p, QPointF(16.5, 16.5), 0.6);
  drawScrew(p, QPointF(kFaceplateWidth - 17.0, 16.5), 2.2);
  drawScrew(p, QPointF(16.5, kFaceplateHeight - 17.0), 1.1);
  drawScrew(p, QPointF(kFaceplateWidth - 17.0, kFaceplateHeight - 17.0), 2.7);
  drawTitle(p);
  drawDisplayWindow(p);
  for (std::string_view group :
       {"Counter Mode", "ACVM Cal", "Frequency", "Data Log", "ACVM Mode", "ACVM Units"}) {
    drawGroupBracket(p, group);
  }
  for (const PanelKeyRow& key : kPanelKeyTable) {
    if (key.drawn) drawKey(p, key);
  }
  p.end();
  return image;
}

QImage drawIcon(int size) {
  QImage icon(size, size, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn on a 32 x 32 grid, scaled to the size; the grain stays one picture pixel fine.
  const double scale = size / 32.0;
  p.scale(scale, scale);

  QBrush metal(brushedMetal(size, size, QColor(236, 231, 225), 32u));
  metal.setTransform(QTransform::fromScale(1 / scale, 1 / scale));
  p.setPen(QPen(QColor(70, 66, 62), 1.0));
  p.setBrush(metal);
  p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 5, 5);

  p.setPen(Qt::NoPen);
  p.setBrush(QColor(120, 114, 108));
  p.drawRoundedRect(QRectF(3, 4, 26, 16), 3, 3);
  p.setBrush(Qt::black);
  p.drawRoundedRect(QRectF(4, 5, 24, 14), 2.5, 2.5);

  QPainterPath wave;
  for (int i = 0; i <= 40; ++i) {
    const double x = 6.0 + 20.0 * i / 40.0;
    const double y = 12.0 - 4.2 * std::sin(2.0 * 3.14159265358979 * 1.5 * i / 40.0);
    if (i == 0)
      wave.moveTo(x, y);
    else
      wave.lineTo(x, y);
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 192, 128), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(wave);

  for (int i = 0; i < 2; ++i) {
    const QRectF key(4.5 + 10.0 * i, 23, 8.5, 5);
    QLinearGradient face(key.topLeft(), key.bottomLeft());
    face.setColorAt(0.0, QColor(232, 214, 214));
    face.setColorAt(1.0, QColor(180, 158, 162));
    p.setBrush(face);
    p.setPen(QPen(QColor(96, 80, 83), 0.8));
    p.drawRoundedRect(key, 1.5, 1.5);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 128, 0));
  p.drawEllipse(QPointF(26.5, 25.5), 1.6, 1.6);
  p.end();
  return icon;
}
