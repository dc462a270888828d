#include "response/sweep_deconvolution.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Keeps the division finite where the sweep's level falls away; far below the weakest bin of
// the band, so that the band is divided exactly.
constexpr double kRegularisation = 1e-14;
// A harmonic's window reaches this part of the way to the next lower harmonic: room for a
// device's memory after its nonlinearity, yet clear of what a digital nonlinearity folds back
// from above half the sample rate, which lands between the harmonics.
constexpr double kHarmonicAfter = 0.2;
constexpr double kWindowGap = 0.05;

// 0 at `from`, 1 at `to`, a raised cosine on a log-frequency scale between them.
double logRise(double hz, double from, double to) {
  if (hz <= from) return 0;
  if (hz >= to) return 1;
  const double x = std::log(hz / from) / std::log(to / from);
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

// A window of offsets -before .. after around a place: half a Hann window rising over the first
// half of `before`, flat, and falling over the last half of `after`.
double cutWindow(double offset, double before, double after) {
  if (offset < -before || offset > after) return 0;
  if (offset < -before / 2)
    return 0.5 - 0.5 * std::cos(std::numbers::pi * (offset + before) / (before / 2));
  if (offset > after / 2)
    return 0.5 - 0.5 * std::cos(std::numbers::pi * (after - offset) / (after / 2));
  return 1;
}

}  // namespace

SweepDeconvolution::SweepDeconvolution(const SweepDesign& design, std::span<const double> recording)
    : design_(design),
      fft_(RealFft::goodSize(recording.size() + static_cast<std::size_t>(design.totalFrames()))),
      impulse_(fft_.size()),
      harmonics_(kLastHarmonic - 1) {
  auto samples = fft_.samples();
  std::fill(samples.begin(), samples.end(), 0.0);
  std::copy(recording.begin(), recording.end(), samples.begin());
  fft_.forward();
  recorded_.assign(fft_.spectrum().begin(), fft_.spectrum().end());
}

double SweepDeconvolution::flatLowHz() const {
  return std::sqrt(design_.startHz * design_.bandLow);
}

double SweepDeconvolution::flatHighHz() const {
  return design_.stopHz *
         std::exp(-(design_.sweepSeconds - design_.fadeOutStartSeconds) / design_.rateSeconds);
}

double SweepDeconvolution::peakProminence() const {
  double sum = 0;
  for (const double s : impulse_) sum += s * s;
  const double peak = impulse_[static_cast<std::size_t>(peak_)];
  return sum > 0 ? peak * peak * static_cast<double>(impulse_.size()) / sum : 0;
}

void SweepDeconvolution::run(double clockOffset) {
  deconvolve(clockOffset);
  cutLinear(clockOffset);
  cutHarmonics(clockOffset);
}

void SweepDeconvolution::deconvolve(double clockOffset) {
  auto samples = fft_.samples();
  const auto sweepEnd =
      std::min<std::size_t>(samples.size(), static_cast<std::size_t>(design_.totalFrames()) + 64);
  fillSweep(design_, samples.first(sweepEnd), clockOffset);
  std::fill(samples.begin() + static_cast<std::ptrdiff_t>(sweepEnd), samples.end(), 0.0);
  fft_.forward();
  auto bins = fft_.spectrum();
  double strongest = 0;
  for (const auto& x : bins) strongest = std::max(strongest, std::norm(x));
  const double floor = kRegularisation * strongest;
  const double binHz = design_.sampleRate / static_cast<double>(fft_.size());
  const double n = static_cast<double>(fft_.size());
  for (std::size_t k = 0; k < bins.size(); ++k) {
    const double hz = static_cast<double>(k) * binHz;
    const double band =
        logRise(hz, design_.startHz, flatLowHz()) * (1 - logRise(hz, flatHighHz(), design_.stopHz));
    const std::complex<double> x = bins[k];
    bins[k] = band == 0 ? 0.0 : recorded_[k] * std::conj(x) * (band / ((std::norm(x) + floor) * n));
  }
  fft_.inverse();
  std::copy(samples.begin(), samples.end(), impulse_.begin());
  const auto strongestSample =
      std::max_element(impulse_.begin(), impulse_.end(),
                       [](double a, double b) { return std::abs(a) < std::abs(b); });
  peak_ = strongestSample - impulse_.begin();
}

double SweepDeconvolution::harmonicPlace(int k, double clockOffset) const {
  return static_cast<double>(peak_) -
         design_.rateSeconds * (1 + clockOffset) * std::log(k) * design_.sampleRate;
}

void SweepDeconvolution::cutLinear(double clockOffset) {
  const auto n = static_cast<int64_t>(fft_.size());
  // Back to just short of where the second harmonic's window ends: room for what the band's
  // edges leave before the peak.
  const double before = (1 - kHarmonicAfter - kWindowGap) *
                        (static_cast<double>(peak_) - harmonicPlace(2, clockOffset));
  // Up to the start of the last harmonic's window, which lies wrapped round at the end.
  const double last = harmonicPlace(kLastHarmonic, clockOffset);
  const double lastBefore = 0.5 * (last - harmonicPlace(kLastHarmonic + 1, clockOffset));
  const double after =
      std::min(static_cast<double>(n) / 2,
               last - lastBefore + static_cast<double>(n) - static_cast<double>(peak_) - 1);
  auto samples = fft_.samples();
  std::fill(samples.begin(), samples.end(), 0.0);
  for (auto m = static_cast<int64_t>(-std::floor(before)); m <= static_cast<int64_t>(after); ++m) {
    const auto at = static_cast<std::size_t>(((peak_ + m) % n + n) % n);
    samples[at] = impulse_[at] * cutWindow(static_cast<double>(m), before, after);
  }
  fft_.forward();
  linear_.assign(fft_.spectrum().begin(), fft_.spectrum().end());
}

void SweepDeconvolution::cutHarmonics(double clockOffset) {
  const auto n = static_cast<int64_t>(fft_.size());
  const double widest = 0.5 * (static_cast<double>(peak_) - harmonicPlace(3, clockOffset));
  const std::size_t size =
      RealFft::goodSize(std::max<std::size_t>(16384, static_cast<std::size_t>(4 * widest)));
  if (!harmonicFft_ || harmonicFft_->size() != size) harmonicFft_ = std::make_unique<RealFft>(size);
  for (int k = 2; k <= kLastHarmonic; ++k) {
    const double place = harmonicPlace(k, clockOffset);
    const double before = 0.5 * (place - harmonicPlace(k + 1, clockOffset));
    const double after = kHarmonicAfter * (harmonicPlace(k - 1, clockOffset) - place);
    const auto centre = static_cast<int64_t>(std::llround(place));
    auto samples = harmonicFft_->samples();
    std::fill(samples.begin(), samples.end(), 0.0);
    const auto first = static_cast<int64_t>(-std::floor(before));
    for (int64_t m = first; m <= static_cast<int64_t>(after); ++m) {
      const auto at = static_cast<std::size_t>(((centre + m) % n + n) % n);
      samples[static_cast<std::size_t>(m - first)] =
          impulse_[at] * cutWindow(static_cast<double>(m), before, after);
    }
    harmonicFft_->forward();
    harmonics_[static_cast<std::size_t>(k - 2)].assign(harmonicFft_->spectrum().begin(),
                                                       harmonicFft_->spectrum().end());
  }
}
