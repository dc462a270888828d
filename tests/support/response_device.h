#pragma once

// Devices for the frequency response's tests and accuracy program: textbook biquads (the
// audio-EQ cookbook's high-pass, peaking equaliser and low-pass), a delay, a memoryless
// polynomial and a recording clock that runs fast (the recording resampled through libsoxr),
// each with its exact response to compare with. Needs soxr linked.

#include <soxr.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace response_device {

struct Biquad {
  double b0, b1, b2, a1, a2;  // normalised by a0

  static Biquad make(double b0, double b1, double b2, double a0, double a1, double a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
  }
  static Biquad highPass(double hz, double q, double rate) {
    const double w = 2 * std::numbers::pi * hz / rate, c = std::cos(w),
                 alpha = std::sin(w) / (2 * q);
    return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
  }
  static Biquad lowPass(double hz, double q, double rate) {
    const double w = 2 * std::numbers::pi * hz / rate, c = std::cos(w),
                 alpha = std::sin(w) / (2 * q);
    return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
  }
  static Biquad peaking(double hz, double q, double gainDb, double rate) {
    const double w = 2 * std::numbers::pi * hz / rate, c = std::cos(w),
                 alpha = std::sin(w) / (2 * q);
    const double a = std::pow(10.0, gainDb / 40);
    return make(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
  }

  std::complex<double> at(double hz, double rate) const {
    const auto z1 = std::polar(1.0, -2 * std::numbers::pi * hz / rate);
    return (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
  }
  void apply(std::vector<double>& x) const {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& s : x) {
      const double y = b0 * s + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1, x1 = s, y2 = y1, y1 = y;
      s = y;
    }
  }
};

// The three-filter chain of the goals: 40 Hz high-pass, +6 dB peak at 1 kHz, and a low-pass
// (12 kHz unless another is given).
inline std::vector<Biquad> chain(double rate, double lowPassHz = 12000) {
  return {Biquad::highPass(40, 0.707, rate), Biquad::peaking(1000, 1.4, 6, rate),
          Biquad::lowPass(lowPassHz, 0.707, rate)};
}

inline std::complex<double> chainAt(const std::vector<Biquad>& filters, double hz, double rate) {
  std::complex<double> h = 1;
  for (const auto& f : filters) h *= f.at(hz, rate);
  return h;
}

inline std::vector<double> through(const std::vector<Biquad>& filters, std::vector<double> x,
                                   std::size_t delay) {
  for (const auto& f : filters) f.apply(x);
  x.insert(x.begin(), delay, 0.0);
  return x;
}

// y = x + a2 x^2 + a3 x^3: for a sine of amplitude A its second harmonic lies a2 A / 2 and its
// third a3 A^2 / 4 below the fundamental (near enough, for small terms).
inline std::vector<double> polynomial(std::vector<double> x, double a2, double a3) {
  for (double& s : x) s = s + a2 * s * s + a3 * s * s * s;
  return x;
}

// The recording of a card whose clock runs (1 + offset) times the stimulus's: more samples for
// the same sound.
inline std::vector<double> fastClock(const std::vector<double>& x, double offset) {
  std::vector<double> out(static_cast<std::size_t>(std::ceil(x.size() * (1 + offset))) + 16);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  std::size_t done = 0;
  soxr_oneshot(1.0, 1.0 + offset, 1, x.data(), x.size(), nullptr, out.data(), out.size(), &done,
               &io, &quality, nullptr);
  out.resize(done);
  return out;
}

}  // namespace response_device
