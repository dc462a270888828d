#include "response/excess_phase_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "response/real_fft.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// The grid of the minimum phase: fine enough for the steep magnitude below a high-pass filter.
constexpr double kCepstrumBinHz = 0.25;
constexpr int kTerms = 5;  // constant, delay, 1/f, f^3, clock drift

// The response at `hz`, with `delay` samples of delay taken out before interpolating between
// bins, so that a long delay does not spin the phase between them.
std::complex<double> responseAt(const ExcessPhaseInput& in, double hz, double delay) {
  const double place = hz * static_cast<double>(in.size) / in.sampleRate;
  const auto k = std::min(static_cast<std::size_t>(place), in.response.size() - 2);
  const double frac = place - static_cast<double>(k);
  auto turned = [&](std::size_t bin) {
    const double turn = kTwoPi * static_cast<double>(bin) * delay / static_cast<double>(in.size);
    return in.response[bin] * std::polar(1.0, turn);
  };
  return turned(k) * (1 - frac) + turned(k + 1) * frac;
}

double logMagnitude(const ExcessPhaseInput& in, double hz) {
  return std::log(std::max(std::abs(responseAt(in, hz, static_cast<double>(in.peak))), 1e-30));
}

// The log magnitude outside the known part, continued with the slope it has at its edges: as a
// power of the frequency towards 0 Hz (where a high-pass filter's zeros lie) and as a power of
// cos(pi f / rate) towards half the rate (where a low-pass filter's zeros lie). A slope that
// rises outwards is not continued.
constexpr double kWholePower = 0.3;

struct MagnitudeOutside {
  double lowHz, low, lowSlope;
  double highHz, high, highSlope, rate;

  MagnitudeOutside(const ExcessPhaseInput& in, double topHz)
      : lowHz(in.flatLowHz),
        low(logMagnitude(in, lowHz)),
        highHz(topHz),
        high(logMagnitude(in, highHz)),
        rate(in.sampleRate) {
    constexpr double kStep = 1.1;
    lowSlope = std::clamp((logMagnitude(in, lowHz * kStep) - low) / std::log(kStep), 0.0, 8.0);
    const double inner = highHz / 1.02;
    // Zeros at half the rate come whole: a slope near a whole power is that power.
    const double slope = std::clamp(
        (logMagnitude(in, inner) - high) / std::log(cosine(inner) / cosine(highHz)), 0.0, 8.0);
    highSlope = std::abs(slope - std::round(slope)) < kWholePower ? std::round(slope) : slope;
  }
  double cosine(double hz) const { return std::cos(std::numbers::pi * hz / rate); }

  double at(double hz) const {
    constexpr double kDeepest = 30;  // nepers below the edge: 260 dB
    if (hz < lowHz)
      return low - std::min(kDeepest, lowSlope * std::log(lowHz / std::max(hz, 1e-3)));
    const double c = std::max(cosine(hz), 1e-12);
    return high - std::min(kDeepest, highSlope * std::log(cosine(highHz) / c));
  }
};

// How far above the fitted band the magnitude tells of the device's phase: up to where it
// falls as steeply as no filter of a few sections falls, the edge of a converter's or a
// resampler's linear-phase anti-alias filter, whose fall has no minimum phase to go with it.
double trustedTopHz(const ExcessPhaseInput& in) {
  constexpr double kStep = 1.005;
  constexpr double kSteepest =
      2.5;  // the power of cos(pi f / rate): a second-order section gives 2
  auto cosine = [&](double hz) { return std::cos(std::numbers::pi * hz / in.sampleRate); };
  double hz = std::min(in.bandHighHz, in.flatHighHz);
  while (hz * kStep <= in.flatHighHz) {
    const double next = hz * kStep;
    const double slope =
        (logMagnitude(in, hz) - logMagnitude(in, next)) / std::log(cosine(hz) / cosine(next));
    if (slope > kSteepest) break;
    hz = next;
  }
  return hz;
}

// The minimum phase on a grid of `fft.size()` points at the input's rate: the log magnitude,
// continued outside the known part, folded through its cepstrum.
std::vector<double> minimumPhase(const ExcessPhaseInput& in, RealFft& fft) {
  auto bins = fft.spectrum();
  const double binHz = in.sampleRate / static_cast<double>(fft.size());
  const double top = trustedTopHz(in);
  const MagnitudeOutside outside(in, top);
  for (std::size_t k = 0; k < bins.size(); ++k) {
    const double hz = static_cast<double>(k) * binHz;
    bins[k] = hz < in.flatLowHz || hz > top ? outside.at(hz) : logMagnitude(in, hz);
  }
  fft.inverse();
  auto cepstrum = fft.samples();
  const std::size_t n = fft.size();
  for (std::size_t i = 1; i < n; ++i) {
    if (2 * i < n) cepstrum[i] *= 2;
    if (2 * i > n) cepstrum[i] = 0;
  }
  for (double& c : cepstrum) c /= static_cast<double>(n);
  fft.forward();
  std::vector<double> phase(bins.size());
  for (std::size_t k = 0; k < bins.size(); ++k) phase[k] = bins[k].imag();
  return phase;
}

// Solves the normal equations a x = b (symmetric, positive) by Gaussian elimination.
std::array<double, kTerms> solve(std::array<std::array<double, kTerms>, kTerms> a,
                                 std::array<double, kTerms> b, int terms) {
  for (int i = 0; i < terms; ++i) {
    for (int j = i + 1; j < terms; ++j) {
      const double f = a[j][i] / a[i][i];
      for (int c = i; c < terms; ++c) a[j][c] -= f * a[i][c];
      b[j] -= f * b[i];
    }
  }
  std::array<double, kTerms> x{};
  for (int i = terms - 1; i >= 0; --i) {
    double s = b[i];
    for (int c = i + 1; c < terms; ++c) s -= a[i][c] * x[c];
    x[i] = s / a[i][i];
  }
  return x;
}

}  // namespace

ExcessPhase fitExcessPhase(const ExcessPhaseInput& in) {
  RealFft fft(RealFft::goodSize(static_cast<std::size_t>(in.sampleRate / kCepstrumBinHz)));
  const std::vector<double> minimum = minimumPhase(in, fft);
  const double binHz = in.sampleRate / static_cast<double>(fft.size());
  const bool clock = in.rateSeconds > 0;
  // Terms: constant, f, 1/f, and f ln(f/f0) for the clock; f in kHz keeps them of one size.
  const int terms = clock ? 5 : 4;
  std::array<std::array<double, kTerms>, kTerms> a{};
  std::array<double, kTerms> b{};
  const auto first = static_cast<std::size_t>(std::ceil(in.fitLowHz / binHz));
  const auto last = static_cast<std::size_t>(std::floor(in.fitHighHz / binHz));
  double previous = 0, unwrapped = 0;
  for (std::size_t k = first; k <= last && k < minimum.size(); ++k) {
    const double hz = static_cast<double>(k) * binHz;
    const double phase = std::arg(responseAt(in, hz, static_cast<double>(in.peak))) - minimum[k];
    unwrapped = k == first ? phase : unwrapped + std::remainder(phase - previous, kTwoPi);
    previous = phase;
    const double khz = hz / 1000;
    const std::array<double, kTerms> row = {1, khz, 1 / khz, khz * khz * khz / 1000,
                                            clock ? khz * std::log(hz / in.startHz) : 0};
    for (int i = 0; i < terms; ++i) {
      for (int j = 0; j < terms; ++j) a[i][j] += row[i] * row[j];
      b[i] += row[i] * unwrapped;
    }
  }
  const auto x = solve(a, b, terms);
  ExcessPhase result;
  // phase = -2 pi f (delay - peak / rate) - 2 pi f e L ln(f/f0)
  result.delaySeconds = static_cast<double>(in.peak) / in.sampleRate - x[1] / (kTwoPi * 1000);
  if (clock) result.clockOffset = -x[4] / (kTwoPi * 1000 * in.rateSeconds);
  return result;
}
