#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "core/instrument_state.h"
#include "ui/charts/magnitude_spectrum_plot.h"
#include "ui/measurement_feed.h"
#include "voltmeter/distortion_analyzer.h"

class QCheckBox;
class QComboBox;

// "Spectrum…": the magnitude spectrum of the selected channel with the distortion readings,
// redrawn at most five times a second from the newest buffer the feed holds (buffers that came
// in between are skipped, never queued). Max hold keeps each bin's highest level until it is
// turned off (or the spectrum's length changes with the fundamental). Average N averages the
// power of the last N analyses. Asks the feed for buffers while it exists.
class MagnitudeSpectrumWindow : public QWidget {
 public:
  static constexpr int kRedrawMilliseconds = 200;
  // The share of one core the window's analyses may take: a long transform (a low fundamental,
  // a high rate, a harmonic close to the noise) waits that much longer before the next.
  static constexpr double kAnalysisShareOfCore = 0.03;

  MagnitudeSpectrumWindow(MeasurementFeed& feed, const InstrumentState& state,
                          QWidget* parent = nullptr);
  ~MagnitudeSpectrumWindow() override;

  // Analyses and draws the feed's newest buffer, if it has one not drawn yet.
  void redraw();
  MagnitudeSpectrumPlot& plot() { return *plot_; }
  // The feed's sequence number of the buffer last drawn.
  uint64_t drawnSequence() const { return drawn_; }
  QCheckBox& maxHoldBox() { return *maxHold_; }
  // "Average N": the spectrum's and the readings' power averaged over N analyses (1: off).
  QComboBox& averageBox() { return *average_; }

 private:
  MeasurementFeed& feed_;
  const InstrumentState& state_;
  MagnitudeSpectrumPlot* plot_;
  QCheckBox* maxHold_;
  QComboBox* average_;
  QTimer timer_;
  std::unique_ptr<DistortionAnalyzer> analyzer_ = std::make_unique<DistortionAnalyzer>();
  std::vector<double> held_;  // as many bins as the spectrum drawn
  uint64_t drawn_ = 0;
  QElapsedTimer sinceAnalysis_;
  qint64 waitNanoseconds_ = 0;
};
