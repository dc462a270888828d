#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "voltmeter/distortion_analyzer.h"

// Synthesised test signals for the distortion meter: a fundamental, a few harmonics, white
// noise, rounded to the input's depth and clipped as a sound card or a file delivers them,
// as frames of full scale +-1.
namespace distortion_tone {

using Samples = std::array<float, DistortionAnalyzer::kShortestPoints>;

struct Harmonic {
  int order;
  double dbc;  // level relative to the fundamental
};

struct Signal {
  double hertz = 1000;
  double amplitude = 16384;             // in 16-bit sample units: half scale
  std::array<Harmonic, 3> harmonics{};  // order 0: none
  double noiseRms = 0;                  // white, in 16-bit sample units
  double rate = 44100;
  double phase = 0.3;
  unsigned seed = 14;
  int bits = 16;  // the depth the samples are rounded to; 0: float, not rounded
  int frames = DistortionAnalyzer::kShortestPoints;
};

// A tone of `hertz` at `dbfs` with its harmonics, `frames` long, rounded to `bits` (0: float),
// with white noise `snrDb` under the fundamental (0: none).
inline Signal tone(double hertz, int bits, double rate, double dbfs,
                   std::array<Harmonic, 3> harmonics, int frames, double snrDb = 0) {
  Signal s;
  s.hertz = hertz;
  s.bits = bits;
  s.rate = rate;
  s.amplitude = 32768 * std::pow(10.0, dbfs / 20);
  s.harmonics = harmonics;
  s.frames = frames;
  if (snrDb > 0) s.noiseRms = s.amplitude / std::sqrt(2.0) * std::pow(10.0, -snrDb / 20);
  return s;
}

// The signal before rounding, in 16-bit sample units.
inline double exactSample(const Signal& s, int n) {
  const double t = n / s.rate;
  double x = s.amplitude * std::sin(2 * std::numbers::pi * s.hertz * t + s.phase);
  for (const Harmonic& h : s.harmonics) {
    if (h.order == 0) continue;
    x += s.amplitude * std::pow(10.0, h.dbc / 20) *
         std::sin(2 * std::numbers::pi * h.order * s.hertz * t + 0.7 * h.order);
  }
  return x;
}

inline std::vector<float> synthesiseFrames(const Signal& s) {
  std::mt19937 random(s.seed);
  std::normal_distribution<double> noise(0.0, s.noiseRms > 0 ? s.noiseRms : 1.0);
  std::vector<float> out(static_cast<std::size_t>(s.frames));
  // One step of the depth, in 16-bit units; the largest and smallest codes.
  const double step = s.bits > 0 ? std::ldexp(1.0, 16 - s.bits) : 0;
  for (int n = 0; n < s.frames; ++n) {
    double x = exactSample(s, n);
    if (s.noiseRms > 0) x += noise(random);
    if (step > 0) {
      const double codes = std::ldexp(1.0, s.bits - 1);
      x = std::clamp(std::round(x / step), -codes, codes - 1) * step;
    } else {
      x = std::clamp(x, -32768.0, 32768.0);
    }
    out[static_cast<std::size_t>(n)] = static_cast<float>(x / 32768);
  }
  return out;
}

// 4096 frames, as one capture buffer holds them.
inline Samples synthesise(const Signal& s) {
  Signal buffer = s;
  buffer.frames = DistortionAnalyzer::kShortestPoints;
  const std::vector<float> frames = synthesiseFrames(buffer);
  Samples out{};
  std::copy(frames.begin(), frames.end(), out.begin());
  return out;
}

}  // namespace distortion_tone
