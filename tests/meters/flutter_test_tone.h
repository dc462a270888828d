#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

// A test tone whose frequency follows a known law: nominal * (1 + speed error + drift * t / T
// + depth * sin(2 pi rate t)), all as fractions, its phase the law's exact integral.
struct FmTone {
  static constexpr double kTwoPi = 2 * std::numbers::pi;

  double hertz = 3150;
  double rate = 48000;
  double seconds = 8;
  double amplitude = 0.5;
  double speedError = 0;
  double depth = 0;  // peak deviation, a fraction of the mean frequency
  double modulationHertz = 4;
  double driftPerSecond = 0;  // the speed's rise each second, a fraction
  bool sixteenBits = false;
  double noiseRms = 0;

  std::vector<float> frames() const {
    std::vector<float> out(static_cast<std::size_t>(seconds * rate));
    std::mt19937 random(7);
    std::normal_distribution<double> gauss(0, noiseRms);
    const double mean = hertz * (1 + speedError);
    for (std::size_t n = 0; n < out.size(); ++n) {
      const double t = static_cast<double>(n) / rate;
      double cycles = mean * t + hertz * driftPerSecond * t * t / 2;
      if (depth > 0) {
        cycles += mean * depth * (1 - std::cos(kTwoPi * modulationHertz * t)) /
                  (kTwoPi * modulationHertz);
      }
      double x = amplitude * std::sin(kTwoPi * (cycles - std::floor(cycles)));
      if (noiseRms > 0) x += gauss(random);
      if (sixteenBits) x = std::round(std::clamp(x, -1.0, 32767.0 / 32768) * 32768) / 32768;
      out[n] = static_cast<float>(x);
    }
    return out;
  }
};
