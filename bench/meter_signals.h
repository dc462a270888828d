#pragma once

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

// Test signals of the meters' benchmarks: sums of sines at known amplitudes and phases, white
// noise, rounded to a depth (0: float).
namespace meter_signals {

struct Line {
  double hertz;
  double amplitude;  // peak, fractions of full scale
  double radians = 0;
};

inline std::vector<float> lines(const std::vector<Line>& parts, double rate, int frames, int bits,
                                double noiseRms = 0, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  const double step = bits > 0 ? std::ldexp(1.0, 1 - bits) : 0;
  std::vector<float> out(static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    double x = 0;
    for (const Line& p : parts) {
      x += p.amplitude *
           std::cos(2 * std::numbers::pi * std::fmod(p.hertz * n / rate, 1.0) + p.radians);
    }
    if (noiseRms > 0) x += noiseRms * noise(random);
    if (step > 0) x = std::round(x / step) * step;
    out[static_cast<std::size_t>(n)] = static_cast<float>(x);
  }
  return out;
}

}  // namespace meter_signals
