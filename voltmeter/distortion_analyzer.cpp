#include "voltmeter/distortion_analyzer.h"

#include <fftw3.h>

#include <cmath>
#include <numbers>

namespace {

// 7-term Blackman-Harris: the cosine terms of a window whose highest sidelobe is -180 dB.
constexpr std::array<double, 7> kWindowTerms = {
    0.27105140069342, -0.43329793923448, 0.21812299954311, -0.06592544638803,
    0.01081174209837, -0.00077658482522, 0.00001388721735};

// The periodic form (period kPoints), whose transform has exactly 13 non-zero bins.
double windowValue(int n, int points) {
  double w = 0;
  for (std::size_t term = 0; term < kWindowTerms.size(); ++term) {
    w += kWindowTerms[term] *
         std::cos(2 * std::numbers::pi * static_cast<double>(term) * n / points);
  }
  return w;
}

}  // namespace

DistortionAnalyzer::DistortionAnalyzer() {
  double sumOfSquares = 0;
  for (int n = 0; n < kPoints; ++n) {
    window_[static_cast<std::size_t>(n)] = windowValue(n, kPoints);
    windowSum_ += window_[static_cast<std::size_t>(n)];
    sumOfSquares += window_[static_cast<std::size_t>(n)] * window_[static_cast<std::size_t>(n)];
  }
  enbwBins_ = kPoints * sumOfSquares / (windowSum_ * windowSum_);
  input_ = fftw_alloc_real(kPoints);
  auto* output = fftw_alloc_complex(kBins);
  output_ = output;
  // FFTW_ESTIMATE: the same plan, and so the same figures, on every run and machine.
  plan_ = fftw_plan_dft_r2c_1d(kPoints, input_, output, FFTW_ESTIMATE);
  spectrum_.toneLevel = toneLevel_;
  spectrum_.enbwBins = enbwBins_;
}

DistortionAnalyzer::~DistortionAnalyzer() {
  fftw_destroy_plan(static_cast<fftw_plan>(plan_));
  fftw_free(output_);
  fftw_free(input_);
}

const DistortionReading& DistortionAnalyzer::analyse(std::span<const int16_t, kPoints> samples,
                                                     double sampleRate) {
  transform(samples);
  spectrum_.binHz = sampleRate / kPoints;
  reading_ = readDistortion(spectrum_);
  return reading_;
}

void DistortionAnalyzer::transform(std::span<const int16_t, kPoints> samples) {
  double weighted = 0;
  for (int n = 0; n < kPoints; ++n) {
    weighted += window_[static_cast<std::size_t>(n)] * samples[static_cast<std::size_t>(n)];
  }
  const double mean = weighted / windowSum_;
  for (int n = 0; n < kPoints; ++n) {
    input_[n] =
        window_[static_cast<std::size_t>(n)] * (samples[static_cast<std::size_t>(n)] - mean);
  }
  fftw_execute(static_cast<fftw_plan>(plan_));
  // A tone of amplitude A centred on bin k gives |X[k]| = A * windowSum / 2, so its rms level
  // squared is 2 |X[k]|^2 / windowSum^2.
  const auto* out = static_cast<const fftw_complex*>(output_);
  const double scale = 2 / (windowSum_ * windowSum_);
  for (int k = 0; k < kBins; ++k) {
    toneLevel_[static_cast<std::size_t>(k)] =
        scale * (out[k][0] * out[k][0] + out[k][1] * out[k][1]);
  }
}

void copySelectedChannel(const InstrumentState& state,
                         std::span<int16_t, DistortionAnalyzer::kPoints> samples) {
  const int channel = state.RightChannel != 0 ? 1 : 0;
  for (int k = 0; k < DistortionAnalyzer::kPoints; ++k) {
    samples[static_cast<std::size_t>(k)] = state.SampleBuffer[2 * k + channel];
  }
}
