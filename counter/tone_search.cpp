#include "counter/tone_search.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr int kBins = ToneSearch::kPoints / 2 + 1;
constexpr double kToneToResidual = 0.25;  // -6 dB
constexpr double kSecondPeakRatio = 0.1;  // -10 dB
constexpr int kHarmonicsSkipped = 5;
// The search's band starts this share below kLowestHertz, so that a tone there is not on its
// edge.
constexpr double kLowestBinShare = 0.9;
// Tones up to this share of the sample rate (20.7 kHz at 44100/s): nearer half the rate the
// tone and its mirror image cannot be told apart in a block.
constexpr double kHighestShare = 0.47;

// A frequency folded into 0 .. half the sample rate.
double folded(double hertz, double sampleRate) {
  const double within = std::fmod(hertz, sampleRate);
  return within > sampleRate / 2.0 ? sampleRate - within : within;
}

// Whether `hertz` lies on the 2nd to kHarmonicsSkipped-th harmonic of `fundamental` (folded),
// within `tolerance` for each multiple.
bool onHarmonic(double hertz, double fundamental, double sampleRate, double tolerance) {
  for (int h = 2; h <= kHarmonicsSkipped; ++h) {
    if (std::abs(hertz - folded(h * fundamental, sampleRate)) <= h * tolerance) return true;
  }
  return false;
}

}  // namespace

ToneSearch::ToneSearch()
    : input_(fftw_alloc_real(kPoints)),
      output_(fftw_alloc_complex(kBins)),
      power_(fftw_alloc_real(kBins)),
      plan_(fftw_plan_dft_r2c_1d(kPoints, input_, static_cast<fftw_complex*>(output_),
                                 FFTW_ESTIMATE)) {}

ToneSearch::~ToneSearch() {
  fftw_destroy_plan(static_cast<fftw_plan>(plan_));
  fftw_free(power_);
  fftw_free(output_);
  fftw_free(input_);
}

int ToneSearch::loadWindow(const FrameRing& ring, uint32_t sampleRate, uint64_t frames,
                           double seconds) {
  const uint64_t stored = ring.endIndex() - ring.oldestIndex();
  const auto wanted = static_cast<uint64_t>(seconds * sampleRate);
  const uint64_t span = std::min({stored, frames, wanted});
  // At high sample rates consecutive frames are summed into one point, so that the window's
  // length in time fits the transform at any rate.
  stride_ = static_cast<int>(std::max<uint64_t>((span + kPoints - 1) / kPoints, 1));
  const int n = static_cast<int>(span / static_cast<uint64_t>(stride_));
  const uint64_t first = ring.endIndex() - static_cast<uint64_t>(n) * stride_;
  auto point = [&](int i) {
    const uint64_t from = first + static_cast<uint64_t>(i) * stride_;
    double sum = 0;
    for (int j = 0; j < stride_; ++j) sum += ring.at(from + static_cast<uint64_t>(j));
    return sum;
  };
  double mean = 0;
  for (int i = 0; i < n; ++i) mean += point(i);
  mean /= std::max(n, 1);
  // The Hann window's cosine turned on by a rotation per frame, restarted exactly every 256.
  const double step = 2 * std::numbers::pi / n;
  const std::complex<double> turn = std::polar(1.0, step);
  std::complex<double> phasor;
  for (int i = 0; i < n; ++i) {
    if (i % 256 == 0) phasor = std::polar(1.0, step * (i + 0.5));
    input_[i] = (point(i) - mean) * (0.5 - 0.5 * phasor.real());
    phasor *= turn;
  }
  std::fill(input_ + n, input_ + kPoints, 0.0);
  return n;
}

ToneSearchResult ToneSearch::search(const FrameRing& ring, uint32_t sampleRate, uint64_t frames) {
  const ToneSearchResult near = searchWindow(ring, sampleRate, frames, kWindowSeconds);
  if (near.found && near.hertz >= kLowToneHertz) return near;
  const ToneSearchResult low = searchWindow(ring, sampleRate, frames, kLongWindowSeconds);
  if (low.found && low.hertz < kLowToneHertz) return low;
  return near;
}

ToneSearchResult ToneSearch::searchWindow(const FrameRing& ring, uint32_t sampleRate,
                                          uint64_t frames, double seconds) {
  if (sampleRate == 0) return {};
  const int n = loadWindow(ring, sampleRate, frames, seconds);
  if (n < kShortestWindow) return {};
  const double rate = static_cast<double>(sampleRate) / stride_;  // of the transform's points
  fftw_execute(static_cast<fftw_plan>(plan_));
  const auto* bins = static_cast<const fftw_complex*>(output_);
  double total = 0;
  for (int k = 0; k < kBins; ++k) {
    power_[k] = bins[k][0] * bins[k][0] + bins[k][1] * bins[k][1];
    total += power_[k];
  }
  if (!(total > 0)) return {};

  // The Hann window's main lobe spans two bins of the window on either side of a tone.
  const int halfWidth = 2 * kPoints / n + 1;
  const int lowest = std::max(
      halfWidth, static_cast<int>(std::floor(kLowestBinShare * kLowestHertz / rate * kPoints)));
  const int highest =
      std::min(kBins - 1 - halfWidth, static_cast<int>(kHighestShare * ToneSearch::kPoints));
  const int peak = strongestBin(lowest, highest);
  // A peak on the edge of the range is the flank of a tone outside it.
  if (peak <= lowest || peak >= highest) return {};
  const double tone = lobePower(peak, halfWidth);
  if (tone < kToneToResidual * (total - tone)) return {};

  // Blank the tone, then look at the strongest of what is left: a peak that lies on one of the
  // tone's harmonics (within a quarter of a bin of the window for each multiple) is blanked in
  // turn; any other peak that strong is a second tone.
  const double hertz = refinedBin(peak) * rate / kPoints;
  const double tolerance = 0.25 * rate / n;
  blank(peak, 2 * halfWidth);
  std::fill(power_, power_ + lowest, 0.0);
  for (int round = 0; round <= kHarmonicsSkipped; ++round) {
    const int other = strongestBin(lowest, kBins - 1 - halfWidth);
    if (lobePower(other, halfWidth) <= kSecondPeakRatio * tone) return {true, hertz};
    const double otherHertz = refinedBin(other) * rate / kPoints;
    if (!onHarmonic(otherHertz, hertz, rate, tolerance)) return {};
    blank(other, 2 * halfWidth);
  }
  return {};
}

void ToneSearch::blank(int bin, int halfWidth) {
  const int from = std::max(0, bin - halfWidth);
  const int to = std::min(kBins - 1, bin + halfWidth);
  std::fill(power_ + from, power_ + to + 1, 0.0);
}

int ToneSearch::strongestBin(int first, int last) const {
  int best = first;
  for (int k = first; k <= last; ++k) {
    if (power_[k] > power_[best]) best = k;
  }
  return best;
}

double ToneSearch::lobePower(int bin, int halfWidth) const {
  double sum = 0;
  for (int k = std::max(0, bin - halfWidth); k <= std::min(kBins - 1, bin + halfWidth); ++k) {
    sum += power_[k];
  }
  return sum;
}

// The peak of a parabola through the logarithms of the three bins around `bin`.
double ToneSearch::refinedBin(int bin) const {
  if (bin <= 0 || bin >= kBins - 1) return bin;
  const double a = std::log(power_[bin - 1] + 1e-300);
  const double b = std::log(power_[bin] + 1e-300);
  const double c = std::log(power_[bin + 1] + 1e-300);
  const double curve = a - 2 * b + c;
  if (!(curve < 0)) return bin;
  return bin + std::clamp(0.5 * (a - c) / curve, -0.5, 0.5);
}
