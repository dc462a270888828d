#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>
#include <vector>

#include "datalog/trend_ring.h"

class QAreaSeries;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QValueAxis;

// The trend plot: frequency (upper chart) and level (lower chart) against time over the last
// span, each as the lowest and highest reading of every pixel column (one line where a column
// holds a single reading), and min, max, mean and standard deviation of the span beside them.
// Behind the frequency, a light band reaches one standard uncertainty beyond the readings where
// they state one (high-resolution readings).
class TrendPlot : public QWidget {
 public:
  static constexpr QRgb kFrequencyColour = 0xff0050c8;
  static constexpr QRgb kLevelColour = 0xff008c3c;

  explicit TrendPlot(QWidget* parent = nullptr);

  void draw(const TrendRing& ring, double spanSeconds);
  // The kind of level drawn, named on the level axis: "Level (V pk-pk)".
  void setLevelType(const QString& type);
  // Columns of the last drawing that held a frequency reading.
  qsizetype frequencyPoints() const;
  // Columns of the last drawing with an uncertainty band.
  qsizetype bandPoints() const;

 private:
  struct Chart {
    QChart* chart;
    QChartView* view;
    QLineSeries* low;
    QLineSeries* high;
    QValueAxis* time;
    QValueAxis* value;
  };
  Chart makeChart(const QString& title, QRgb colour);
  int columns() const;

  Chart frequency_;
  Chart level_;
  QLineSeries* bandLow_;
  QLineSeries* bandHigh_;
  QAreaSeries* band_;
  QLabel* figures_;
  std::vector<TrendStep> folded_;
  QList<QPointF> low_;
  QList<QPointF> high_;
  QList<QPointF> bandLowPoints_;
  QList<QPointF> bandHighPoints_;
};

// A span's time unit for the axis: seconds up to 10 min, minutes up to 3 h, hours beyond.
struct TimeUnit {
  double seconds;
  const char* name;
};
TimeUnit trendTimeUnit(double spanSeconds);
