#include "ui/charts/magnitude_spectrum_plot.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "ui/charts/column_peaks.h"
#include "ui/charts/round_axis.h"

namespace {

// The level axis spans 160 dB below a top that follows the strongest bin in steps of 10 dB.
constexpr double kAxisSpanDb = 160;

// Levels below the axis lie on its floor: the curve never leaves the plot's frame, also in an
// SVG picture, whose painter does not clip.
void onFloor(QList<QPointF>& points, double floorDb) {
  for (QPointF& point : points) point.setY(std::max(point.y(), floorDb));
}
constexpr double kLargestAxisSpanDb = 240;
// The harmonics marked on the plot: 2..10.
constexpr int kMarkedHarmonics = 10;
constexpr std::size_t kLabelledHarmonics = 3;

double strongestLevel(std::span<const double> level) {
  double peak = 0;
  for (std::size_t k = 1; k < level.size(); ++k) peak = std::max(peak, level[k]);
  return peak;
}

// 160 dB below the top, or more where the input's noise floor (the median bin: a 24-bit or float
// input) lies lower, so that the floor shows where the input's depth puts it; at most 240 dB.
double axisSpan(const SpectrumFrame& frame, double topDb) {
  const auto level = frame.spectrum.toneLevel;
  if (level.size() < 3) return kAxisSpanDb;
  std::vector<double> sorted(level.begin() + 1, level.end());
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                   sorted.end());
  const auto floor = levelDb(sorted[sorted.size() / 2], frame.scale);
  if (!floor) return kAxisSpanDb;
  const double below = std::ceil((topDb - *floor + 10) / 80) * 80;  // ticks of 20 or 30 dB
  return std::clamp(below, kAxisSpanDb, kLargestAxisSpanDb);
}

std::size_t strongestBin(std::span<const double> level) {
  std::size_t peak = 1;
  for (std::size_t k = 1; k < level.size(); ++k) {
    if (level[k] > level[peak]) peak = k;
  }
  return peak;
}

}  // namespace

MagnitudeSpectrumPlot::MagnitudeSpectrumPlot(QWidget* parent)
    : QWidget(parent),
      chart_(new QChart),
      curve_(new QLineSeries),
      hold_(new QLineSeries),
      peak_(new QScatterSeries),
      frequencyAxis_(new QLogValueAxis),
      frequencyLabels_(new QCategoryAxis),
      levelAxis_(new QValueAxis),
      readings_(new QLabel),
      cursor_(new QLabel) {
  curve_->setName(QStringLiteral("Spectrum"));
  curve_->setPen(QPen(QColor::fromRgba(kCurveColour), 1));
  hold_->setName(QStringLiteral("Max hold"));
  hold_->setPen(QPen(QColor(230, 120, 0), 1));
  peak_->setName(QStringLiteral("Peak"));
  peak_->setMarkerSize(9);
  peak_->setColor(QColor(200, 0, 0));
  peak_->setPointLabelsVisible(true);
  peak_->setPointLabelsClipping(false);
  for (QAbstractSeries* s :
       {static_cast<QAbstractSeries*>(curve_), static_cast<QAbstractSeries*>(hold_),
        static_cast<QAbstractSeries*>(peak_)}) {
    chart_->addSeries(s);
  }
  for (QScatterSeries*& marker : harmonics_) {
    marker = new QScatterSeries;
    marker->setMarkerSize(7);
    marker->setColor(QColor(0, 140, 60));
    marker->setPointLabelsVisible(true);
    marker->setPointLabelsClipping(false);
    chart_->addSeries(marker);
    for (QLegendMarker* legend : chart_->legend()->markers(marker)) legend->setVisible(false);
  }
  // The curves are drawn on the logarithmic axis; the labels 20, 50, 100 ... 20k and their grid
  // lines come from an axis over log10 of the frequency laid on the same place.
  frequencyAxis_->setBase(10);
  frequencyAxis_->setVisible(false);
  frequencyLabels_->setTitleText(QStringLiteral("Frequency (Hz)"));
  levelAxis_->setTickCount(9);
  levelAxis_->setLabelFormat(QStringLiteral("%.0f"));
  chart_->addAxis(frequencyAxis_, Qt::AlignBottom);
  chart_->addAxis(frequencyLabels_, Qt::AlignBottom);
  chart_->addAxis(levelAxis_, Qt::AlignLeft);
  for (QAbstractSeries* s : chart_->series()) {
    s->attachAxis(frequencyAxis_);
    s->attachAxis(levelAxis_);
  }
  chart_->legend()->setAlignment(Qt::AlignTop);
  chart_->setMargins(QMargins(4, 4, 4, 4));

  view_ = new QChartView(chart_);
  view_->setRenderHint(QPainter::Antialiasing, false);
  // Small enough for a 640 x 400 screen (1280 x 800 at twice the scale).
  view_->setMinimumSize(280, 200);
  readings_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  readings_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  // Room for the widest readings, so that the plot keeps its width while they change.
  readings_->setMinimumWidth(readings_->fontMetrics().horizontalAdvance(
      QStringLiteral("Fundamental  -1000.0000 %  -100.00 dB")));
  readings_->setObjectName(QStringLiteral("DistortionReadings"));
  cursor_->setObjectName(QStringLiteral("SpectrumCursor"));
  cursor_->setMinimumHeight(cursor_->fontMetrics().height());

  auto* plotColumn = new QVBoxLayout;
  plotColumn->addWidget(view_, 1);
  plotColumn->addWidget(cursor_);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(plotColumn, 1);
  layout->addWidget(readings_);
  view_->viewport()->setMouseTracking(true);
  view_->viewport()->installEventFilter(this);
}

int MagnitudeSpectrumPlot::columns() const {
  const int width = static_cast<int>(chart_->plotArea().width());
  return width > 0 ? width : std::max(1, view_->width() - 80);
}

void MagnitudeSpectrumPlot::draw(const SpectrumFrame& frame) {
  const double top =
      levelDb(strongestLevel(frame.spectrum.toneLevel), frame.scale).value_or(-kAxisSpanDb);
  const double topDb = std::ceil((top + 5) / 10) * 10;
  const double spanDb = axisSpan(frame, topDb);
  const double floorDb = topDb - spanDb;
  setAxes(frame, topDb, spanDb);
  const double highHz = frame.sampleRate / 2;
  columnPeaks(frame.spectrum.toneLevel, frame.spectrum.binHz, kLowHz, highHz, columns(),
              frame.scale, floorDb, points_);
  onFloor(points_, floorDb);
  curve_->replace(points_);
  hold_->setVisible(!frame.maxHold.empty());
  if (frame.maxHold.empty()) {
    hold_->clear();
  } else {
    columnPeaks(frame.maxHold, frame.spectrum.binHz, kLowHz, highHz, columns(), frame.scale,
                floorDb, points_);
    onFloor(points_, floorDb);
    hold_->replace(points_);
  }

  markHarmonics(frame);
  peak_->clear();
  peakLabel_.clear();
  if (frame.spectrum.toneLevel.size() < 2) {
    readings_->setText(QString::fromStdString(distortionSummaryText(frame.figures)));
    return;
  }
  // The peak reads the tone's level, its whole lobe's, not the strongest bin's: a tone between
  // two bins reads as high as one centred on a bin.
  const SpectrumTone tone = toneAround(frame.spectrum, strongestBin(frame.spectrum.toneLevel));
  peakLabel_.clear();
  if (const auto db = levelDb(tone.rmsSquared, frame.scale)) {
    peak_->append(tone.hertz, *db);
    peakLabel_ =
        QStringLiteral("%1  %2 %3").arg(frame.counterReading).arg(*db, 0, 'f', 1).arg(unit_);
    peak_->setPointLabelsFormat(peakLabel_);
  }
  readings_->setText(
      QString::fromStdString(distortionSummaryText(frame.figures, frame.reading.lastHarmonic)));
  // The peak's label may lie outside the plot area, where the chart does not repaint by itself:
  // the whole view is redrawn, so no earlier label stays under the new one.
  view_->viewport()->update();
}

std::optional<QPointF> MagnitudeSpectrumPlot::curveAt(double hertz) const {
  const qsizetype count = curve_->count();
  if (count == 0) return std::nullopt;
  qsizetype low = 0;
  qsizetype high = count - 1;
  while (high - low > 1) {
    const qsizetype middle = (low + high) / 2;
    (curve_->at(middle).x() < hertz ? low : high) = middle;
  }
  const QPointF a = curve_->at(low);
  const QPointF b = curve_->at(high);
  return std::abs(a.x() - hertz) <= std::abs(b.x() - hertz) ? a : b;
}

void MagnitudeSpectrumPlot::markHarmonics(const SpectrumFrame& frame) {
  for (QScatterSeries* marker : harmonics_) marker->clear();
  markerTexts_.clear();
  const DistortionReading& r = frame.reading;
  if (!r.valid) return;
  const double fundamental = r.fundamentalRms * r.fundamentalRms;
  std::vector<double> levels;
  for (int i = 0; i < r.harmonicCount; ++i) {
    const HarmonicLine& line = r.harmonics[static_cast<std::size_t>(i)];
    if (line.order > kMarkedHarmonics) break;
    // A harmonic lost in the noise has no level to mark.
    const auto dbc = ratioDb(line.ratio);
    if (!line.ratio || !dbc) continue;
    const auto db = levelDb(fundamental * *line.ratio * *line.ratio, frame.scale);
    if (!db) continue;
    const QString text = QStringLiteral("H%1 %2 dBc").arg(line.order).arg(*dbc, 0, 'f', 1);
    QScatterSeries* marker = harmonics_[static_cast<std::size_t>(markerTexts_.size())];
    markerTexts_.append(text);
    marker->setPointLabelsFormat(text);
    marker->append(line.hertz, *db);
    levels.push_back(*db);
  }
  // Labels on the three strongest only, so that they do not pile up; the rest are points.
  std::vector<double> sorted = levels;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  const double labelled = sorted.size() > kLabelledHarmonics
                              ? sorted[kLabelledHarmonics - 1]
                              : -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    harmonics_[i]->setPointLabelsVisible(levels[i] >= labelled);
  }
}

void MagnitudeSpectrumPlot::setAxes(const SpectrumFrame& frame, double topDb, double spanDb) {
  if (frequencyAxis_->max() != frame.sampleRate / 2 || frequencyLabels_->count() == 0) {
    frequencyAxis_->setRange(kLowHz, frame.sampleRate / 2);
    labelLogFrequencies(*frequencyLabels_, kLowHz, frame.sampleRate / 2);
  }
  levelAxis_->setRange(topDb - spanDb, topDb);
  const QString unit = QString::fromLatin1(frame.scale.unit().data(),
                                           static_cast<qsizetype>(frame.scale.unit().size()));
  if (unit != unit_) {
    unit_ = unit;
    // dBV is of the voltmeter's RMS volts (0 dBFS is a full-scale sine, whatever the level type).
    levelAxis_->setTitleText(frame.scale.calibrated ? QStringLiteral("Level (dBV RMS)")
                                                    : QStringLiteral("Level (%1)").arg(unit_));
  }
}

qsizetype MagnitudeSpectrumPlot::curvePoints() const {
  return curve_->count();
}

bool MagnitudeSpectrumPlot::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::MouseMove) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QPointF inChart = chart_->mapFromScene(view_->mapToScene(at));
    if (chart_->plotArea().contains(inChart)) {
      // The trace's point nearest the cursor's frequency, whatever the mouse's height.
      const double hertz = chart_->mapToValue(inChart, curve_).x();
      if (const auto value = curveAt(hertz)) {
        cursor_->setText(QStringLiteral("Cursor  %1 Hz   %2 %3")
                             .arg(value->x(), 0, 'f', 1)
                             .arg(value->y(), 0, 'f', 1)
                             .arg(unit_));
      } else {
        cursor_->clear();
      }
    } else {
      cursor_->clear();
    }
  } else if (watched == view_->viewport() && event->type() == QEvent::Leave) {
    cursor_->clear();
  }
  return QWidget::eventFilter(watched, event);
}
