#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "audio/high_resolution_counter.h"
#include "core/fixed_text.h"
#include "core/instrument_state.h"
#include "datalog/trend_ring.h"
#include "voltmeter/distortion_analyzer.h"
#include "voltmeter/recent_frames.h"

// What the spectrum and trend windows take from the measurement cycle, handed over after each
// cycle has ended: while the spectrum is wanted, a copy of the selected channel's 4096 frames
// (the device refills the buffer meanwhile); from the trend's first opening on, the cycle's
// frequency and level into the trend ring. Copies into fixed space only; the windows draw from
// here at their own pace, the newest buffer only, so the cycle never waits for drawing.
class MeasurementFeed {
 public:
  using Samples = std::array<float, DistortionAnalyzer::kShortestPoints>;
  // Seconds on a steady clock, for the trend's time axis.
  using Clock = std::function<double()>;

  explicit MeasurementFeed(Clock clock = steadySeconds);
  static double steadySeconds();

  void afterCycle(const InstrumentState& state);
  // While `counter` is on, the trend's frequency is its reading rather than the counter's.
  void setHighResolution(const HighResolutionCounter* counter) { hires_ = counter; }

  void setSpectrumWanted(bool wanted) { spectrumWanted_ = wanted; }
  // Counts the buffers copied; a window compares it with the last one it drew.
  uint64_t spectrumSequence() const { return spectrumSequence_; }
  const Samples& samples() const { return samples_; }
  double sampleRate() const { return sampleRate_; }
  // The newest frames of the selected channel for the distortion meter: the input's own (full
  // resolution, its own rate, up to 10 s) when the ring holds a buffer's worth since its last
  // gap, else the last copied buffer.
  RecentFrames frames() const;
  // The high-resolution counter's reading of the tone in the frames' own clock while it is on,
  // for the distortion meter's length; 0 when it is off or finds no tone.
  double highResolutionHertz() const;
  std::string_view counterReading() const { return counterReading_.view(); }

  // Starts recording the trend (the ring is made on the first call); it records from then on.
  TrendRing& trend();
  bool recordingTrend() const { return trend_ != nullptr; }
  // The level type of the newest reading in the trend ("pk-pk", "RMS", "AVE").
  std::string_view trendLevelType() const { return trendLevelType_; }
  // The wall-clock time (seconds since 1970, UTC) at the trend's time 0, its first opening.
  double trendWallClockStart() const { return trendWallClockStart_; }
  uint64_t trendSequence() const { return trendSequence_; }

 private:
  bool spectrumWanted_ = false;
  uint64_t spectrumSequence_ = 0;
  Samples samples_{};
  double sampleRate_ = 44100;
  FixedText<64> counterReading_{};
  std::unique_ptr<TrendRing> trend_;
  uint64_t trendSequence_ = 0;
  Clock clock_;
  const HighResolutionCounter* hires_ = nullptr;
  double trendStart_ = 0;
  double trendWallClockStart_ = 0;
  std::string_view trendLevelType_ = "pk-pk";
};
