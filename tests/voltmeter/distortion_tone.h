#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "voltmeter/distortion_analyzer.h"

// Synthesised 16-bit test signals for the distortion meter: a fundamental, a few harmonics,
// white noise, rounded and clipped as a sound card delivers them.
namespace distortion_tone {

using Samples = std::array<int16_t, DistortionAnalyzer::kPoints>;

struct Harmonic {
  int order;
  double dbc;  // level relative to the fundamental
};

struct Signal {
  double hertz = 1000;
  double amplitude = 16384;             // half scale
  std::array<Harmonic, 2> harmonics{};  // order 0: none
  double noiseRms = 0;                  // white, in sample units
  double rate = 44100;
  double phase = 0.3;
  unsigned seed = 14;
};

inline Samples synthesise(const Signal& s) {
  std::mt19937 random(s.seed);
  std::normal_distribution<double> noise(0.0, s.noiseRms > 0 ? s.noiseRms : 1.0);
  Samples out{};
  for (int n = 0; n < DistortionAnalyzer::kPoints; ++n) {
    const double t = n / s.rate;
    double x = s.amplitude * std::sin(2 * std::numbers::pi * s.hertz * t + s.phase);
    for (const Harmonic& h : s.harmonics) {
      if (h.order == 0) continue;
      x += s.amplitude * std::pow(10.0, h.dbc / 20) *
           std::sin(2 * std::numbers::pi * h.order * s.hertz * t + 0.7 * h.order);
    }
    if (s.noiseRms > 0) x += noise(random);
    out[static_cast<std::size_t>(n)] =
        static_cast<int16_t>(std::clamp(std::lround(x), -32768L, 32767L));
  }
  return out;
}

}  // namespace distortion_tone
