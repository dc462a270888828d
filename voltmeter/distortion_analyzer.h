#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/instrument_state.h"
#include "voltmeter/distortion_reading.h"

// The distortion meter's spectrum: one channel of one capture buffer (4096 frames), its
// weighted mean taken off (the sound card's DC offset leaks into no bin), weighted by a 7-term
// Blackman-Harris window and transformed by FFTW. The window's sidelobes lie 180 dB down, so a
// tone leaks nothing measurable past eight bins and the 16-bit floor of a clean sine (about
// -92.5 dB THD+N at half scale) is read as it is. This is the voltmeter's own spectrum; the
// counter's analysis window and transform are not touched.
//
// Set up once: the window, the transform's plan and its buffers are made by the constructor,
// and analyse() allocates nothing.
class DistortionAnalyzer {
 public:
  static constexpr int kPoints = kBufferFrames;
  static constexpr int kBins = kPoints / 2 + 1;

  DistortionAnalyzer();
  ~DistortionAnalyzer();
  DistortionAnalyzer(const DistortionAnalyzer&) = delete;
  DistortionAnalyzer& operator=(const DistortionAnalyzer&) = delete;

  // The spectrum and the reading of 4096 samples of one channel taken at sampleRate.
  const DistortionReading& analyse(std::span<const int16_t, kPoints> samples, double sampleRate);

  // The last analysis: per bin the rms level squared of a tone centred there, in sample units.
  const PowerSpectrum& spectrum() const { return spectrum_; }
  const DistortionReading& reading() const { return reading_; }
  // The window's equivalent noise bandwidth in bins.
  double enbwBins() const { return enbwBins_; }

 private:
  void transform(std::span<const int16_t, kPoints> samples);

  std::array<double, kPoints> window_{};
  double windowSum_ = 0;
  double enbwBins_ = 1;
  double* input_ = nullptr;  // FFTW's aligned buffers
  void* output_ = nullptr;
  void* plan_ = nullptr;
  std::array<double, kBins> toneLevel_{};
  PowerSpectrum spectrum_;
  DistortionReading reading_;
};

// Frames 0..4095 of the selected channel (L/R) of the capture buffer.
void copySelectedChannel(const InstrumentState& state,
                         std::span<int16_t, DistortionAnalyzer::kPoints> samples);
