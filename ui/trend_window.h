#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include "ui/charts/trend_plot.h"
#include "ui/measurement_feed.h"

class QComboBox;

// The file name with ".suffix" added when it has no extension of its own ("trend" gives
// "trend.png", "trend.v2.png" stays); an empty name stays empty.
QString withSuffix(const QString& path, const QString& suffix);
class QPushButton;

// "Trend…": frequency and level against time over a span from 10 s to 24 h, with their figures,
// redrawn at most twice a second when new readings came in; the shown readings export as
// CSV and the picture as PNG. The feed records the trend from this window's first opening on,
// also while it is closed.
class TrendWindow : public QWidget {
 public:
  static constexpr int kRedrawMilliseconds = 500;

  explicit TrendWindow(MeasurementFeed& feed, QWidget* parent = nullptr);

  void redraw();
  double spanSeconds() const;
  QComboBox& spanBox() { return *span_; }
  TrendPlot& plot() { return *plot_; }

  // False, with the reason in `error`, when the file could not be written. A name without an
  // extension gets .csv or .png.
  bool exportCsv(const QString& path, QString& error);
  bool exportPicture(const QString& path, QString& error);

 private:
  void askAndExportCsv();
  void askAndExportPicture();

  MeasurementFeed& feed_;
  TrendPlot* plot_;
  QComboBox* span_;
  QTimer timer_;
  uint64_t drawn_ = 0;
  double drawnSpan_ = 0;
};
