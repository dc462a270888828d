#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>
#include <span>

#include "voltmeter/distortion_figures.h"
#include "voltmeter/distortion_reading.h"
#include "voltmeter/magnitude_spectrum_scale.h"

class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QLogValueAxis;
class QScatterSeries;
class QValueAxis;

// What one drawing of the spectrum shows.
struct SpectrumFrame {
  PowerSpectrum spectrum;
  double sampleRate = 44100;
  SpectrumScale scale;
  std::span<const double> maxHold;  // empty: max hold is off
  QString counterReading;           // the counter's present reading, for the peak marker
  DistortionFigures figures;
  DistortionReading reading;  // its harmonics are marked H2..H10 with their levels in dBc
};

// The spectrum plot: level against frequency on a logarithmic axis from 10 Hz to half the rate,
// in dBFS or dBV (the axis says which), at most one point per pixel column (the largest level in
// it); the peak marked with the counter's reading; the max-hold curve; the distortion readings
// beside the plot; harmonics 2..10 marked with their levels relative to the fundamental (those
// lost in the noise with the level they lie below); the cursor's frequency and level under it while
// the mouse is over the plot.
class MagnitudeSpectrumPlot : public QWidget {
 public:
  static constexpr double kLowHz = 10;
  // The curve's colour (pictures are checked for it).
  static constexpr QRgb kCurveColour = 0xff0050c8;

  explicit MagnitudeSpectrumPlot(QWidget* parent = nullptr);

  void draw(const SpectrumFrame& frame);
  // Points the last drawing handed the chart.
  qsizetype curvePoints() const;
  // The curve's point (frequency in Hz, level) nearest `hertz`; none before the first drawing.
  std::optional<QPointF> curveAt(double hertz) const;
  // The harmonic markers of the last drawing, "H2 -80.0 dBc".
  QStringList harmonicMarkers() const { return markerTexts_; }
  // The peak marker's label of the last drawing, "1000.0 Hz  -6.0 dBFS"; empty without a peak.
  QString peakLabel() const { return peakLabel_; }

 private:
  void setAxes(const SpectrumFrame& frame, double topDb, double spanDb);
  void markHarmonics(const SpectrumFrame& frame);
  int columns() const;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QChart* chart_;
  QChartView* view_;
  QLineSeries* curve_;
  QLineSeries* hold_;
  QScatterSeries* peak_;
  // One series per marker H2..H10: each carries its own label.
  std::array<QScatterSeries*, 9> harmonics_{};
  QLogValueAxis* frequencyAxis_;
  QCategoryAxis* frequencyLabels_;
  QValueAxis* levelAxis_;
  QLabel* readings_;
  QLabel* cursor_;
  QList<QPointF> points_;
  QStringList markerTexts_;
  QString peakLabel_;
  QString unit_;
};
