#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/instrument_state.h"
#include "voltmeter/distortion_reading.h"
#include "voltmeter/recent_frames.h"

// What the operator sets of the distortion meter: the last harmonic THD takes in, and over how
// many analyses the spectrum's power is averaged (1: none).
struct DistortionSettings {
  int lastHarmonic = kLastHarmonic;
  int averages = 1;
  // The high-resolution counter's reading of the tone while it is on (0: none): the length
  // follows it from the first look, so a low tone is not first read on too few periods.
  double toneHertz = 0;
};
inline constexpr int kMostAverages = 1000;

// The distortion meter's spectrum: the newest frames of one channel, as many as the fundamental
// needs (at least 64 of its periods, so that the lobes of neighbouring harmonics lie far apart,
// from 4096 frames up to 2^20), or, where a harmonic found lies close to the noise in its bins
// and averaging is off, up to 64 times more (the frames held allowing), their weighted mean taken
// off (the sound card's DC offset leaks into no bin), weighted by a 7-term Blackman-Harris window
// and transformed by FFTW. The window's sidelobes lie 180 dB down, so a tone leaks nothing
// measurable past eight bins and the floor of a clean sine is the input's own. Levels are in 16-bit
// sample units (full scale 32768) whatever the input's depth, so a 16-bit input reads exactly as
// the 16-bit meter did.
//
// Each length's window, plan and buffers are made the first time that length is needed and kept
// (a few lengths: powers of two); an analysis at a length seen before allocates nothing.
class DistortionAnalyzer {
 public:
  static constexpr int kShortestPoints = kBufferFrames;
  static constexpr int kLongestPoints = 1 << 20;
  // The fundamental's periods the transform is made long enough for, and the fewest it is read
  // on (fewer, and the lobes of the fundamental and its 2nd harmonic would merge).
  static constexpr double kWantedPeriods = 64;
  static constexpr double kFewestPeriods = 16;

  DistortionAnalyzer();
  ~DistortionAnalyzer();
  DistortionAnalyzer(const DistortionAnalyzer&) = delete;
  DistortionAnalyzer& operator=(const DistortionAnalyzer&) = delete;

  // The reading of the newest frames: first of the newest 4096 (or as many as the
  // high-resolution reading wants), then, while the fundamental found wants more and the frames
  // hold more, of as many as it wants.
  const DistortionReading& analyse(const RecentFrames& frames, const DistortionSettings& settings);
  const DistortionReading& analyse(std::span<const float> frames, double sampleRate,
                                   const DistortionSettings& settings = {});

  // The last analysis's spectrum (averaged when averaging is on): per bin the rms level squared
  // of a tone centred there, in sample units; empty when there were too few frames.
  const PowerSpectrum& spectrum() const { return spectrum_; }
  const DistortionReading& reading() const { return reading_; }
  // The last analysis's length in frames (0: none).
  int points() const { return points_; }
  // The window's equivalent noise bandwidth in bins.
  double enbwBins() const;
  // Starts the average again from the next analysis.
  void restartAverage() { averaged_ = 0; }

  // The length a fundamental of `hertz` wants at `sampleRate`: a power of two, 4096 .. 2^20.
  static int wantedPoints(double hertz, double sampleRate);

 private:
  struct Transform;
  static constexpr int kLengths = 9;  // 2^12 .. 2^20

  Transform& transformOf(int points);
  void readAt(const RecentFrames& frames, int points, const DistortionSettings& settings);
  void transform(const RecentFrames& frames, int points);
  void average(const DistortionSettings& settings, double sampleRate);

  std::array<std::unique_ptr<Transform>, kLengths> transforms_;
  std::vector<double> toneLevel_;  // the longest length's bins, grown when a length is made
  std::vector<double> average_;
  int averaged_ = 0;  // analyses in average_
  int averagedPoints_ = 0;
  double averagedRate_ = 0;
  int points_ = 0;
  PowerSpectrum spectrum_;
  DistortionReading reading_;
};

// Frames 0..4095 of the selected channel (L/R) of the capture buffer, full scale +-1.
void copySelectedChannel(const InstrumentState& state,
                         std::span<float, DistortionAnalyzer::kShortestPoints> samples);
