#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/measure/flutter_noise_columns.h"
#include "app/measure/measure_options.h"
#include "core/instrument_state.h"
#include "datalog/trend_ring.h"
#include "voltmeter/distortion_analyzer.h"
#include "voltmeter/distortion_figures.h"

// What qx7150-measure takes from each cycle beside its line: the distortion readings (--thd),
// the frequency and level over time (--plot) and the power spectrum averaged over the whole
// input since its fundamental last changed (--spectrum). Everything is made once, before the first
// cycle.
class CycleAnalysis {
 public:
  explicit CycleAnalysis(const MeasureOptions& options);

  // Whether the options ask for anything of it.
  static bool wanted(const MeasureOptions& options);

  // After a cycle at cycleRate: the distortion meter reads the selected channel of the cycle's
  // buffer, or `frames`, the newest frames of the input at its own rate, as long as the tone
  // wants (toneHertz: the high-resolution reading of the tone in the frames' clock, 0: none).
  void afterCycle(const InstrumentState& state, uint32_t cycleRate);
  void afterCycle(const InstrumentState& state, const RecentFrames& frames, uint32_t cycleRate,
                  double toneHertz = 0);

  // After a cycle: the meters (--flutter, --noise) read the frames the input's ring gained.
  void readMeters(const FrameRing& ring);
  // The meters' columns, or null when none was asked for.
  const FlutterNoiseColumns* meters() const { return meters_.get(); }

  // The distortion columns of the last cycle, each after ", " and the meters' (empty without
  // --thd, --flutter or --noise), and the
  // header's names for them.
  std::string columns() const;
  std::string headerColumns() const;
  // Whether --thd asked for the distortion readings, and those of the last cycle.
  bool distortion() const { return thd_; }
  const DistortionFigures& figures() const { return figures_; }

  const TrendRing& trend() const { return *trend_; }
  // The seconds of input measured so far.
  double seconds() const { return seconds_; }
  uint32_t sampleRate() const { return sampleRate_; }
  // The rate of the frames the distortion meter reads (the input's own, with full resolution).
  double spectrumRate() const { return rate_; }
  // The spectrum averaged over every cycle, and its reading.
  PowerSpectrum averageSpectrum() const;
  DistortionFigures averageFigures(const InstrumentState& state) const;
  DistortionReading averageReading() const;
  int64_t cycles() const { return cycles_; }

 private:
  void addToAverage(const PowerSpectrum& spectrum, double rate);

  bool thd_;
  bool spectrum_;
  DistortionSettings settings_;
  std::unique_ptr<DistortionAnalyzer> analyzer_ = std::make_unique<DistortionAnalyzer>();
  std::array<float, DistortionAnalyzer::kShortestPoints> samples_{};
  std::unique_ptr<TrendRing> trend_;
  std::unique_ptr<FlutterNoiseColumns> meters_;
  std::vector<double> powerSum_;
  mutable std::vector<double> average_;  // made from powerSum_ when asked for
  int64_t summed_ = 0;
  double summedSeconds_ = 0;
  double binHz_ = 0;
  double enbwBins_ = 1;
  double points_ = 1;
  double rate_ = 44100;
  DistortionFigures figures_{};
  int64_t cycles_ = 0;
  double seconds_ = 0;
  uint32_t sampleRate_ = 44100;
};
