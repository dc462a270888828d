#include "voltmeter/distortion_window.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr int kTerms = static_cast<int>(kDistortionWindowTerms.size());
constexpr int kSquareTerms = 2 * kTerms - 1;

// The cosine terms of the window squared: w^2 = b0 + b1 cos(x) + ... + b12 cos(12 x).
constexpr std::array<double, kSquareTerms> squaredWindowTerms() {
  std::array<double, kSquareTerms> b{};
  for (int m = 0; m < kTerms; ++m) {
    for (int k = 0; k < kTerms; ++k) {
      const double half = 0.5 * kDistortionWindowTerms[static_cast<std::size_t>(m)] *
                          kDistortionWindowTerms[static_cast<std::size_t>(k)];
      b[static_cast<std::size_t>(m + k)] += half;
      b[static_cast<std::size_t>(m > k ? m - k : k - m)] += half;
    }
  }
  return b;
}

}  // namespace

double distortionWindowValue(int n, int points) {
  double w = 0;
  for (int term = 0; term < kTerms; ++term) {
    w += kDistortionWindowTerms[static_cast<std::size_t>(term)] *
         std::cos(2 * std::numbers::pi * static_cast<double>(term) * n / points);
  }
  return w;
}

double binNoiseCorrelation(int distance) {
  static constexpr auto b = squaredWindowTerms();
  const int d = std::abs(distance);
  if (d == 0) return 1;
  if (d >= kSquareTerms) return 0;
  // The bins' covariance is the transform of w^2 at the distance: b_d / 2 against b_0.
  const double rho = b[static_cast<std::size_t>(d)] / (2 * b[0]);
  return rho * rho;
}

double windowShare(double offset) {
  // The transform of the window at `offset` bins, for a length long against the 13 bins the
  // window's terms span: sin(pi v) / pi * (a0 / v + sum a_m v / (v^2 - m^2)), over a0. At a
  // whole bin the expression is 0 / 0; a step of 1e-7 bins away reads it to 1e-7.
  double v = offset;
  if (std::abs(v - std::round(v)) < 1e-7) v += 1e-7;
  double sum = kDistortionWindowTerms[0] / v;
  for (int m = 1; m < kTerms; ++m) {
    sum += kDistortionWindowTerms[static_cast<std::size_t>(m)] * v / (v * v - m * m);
  }
  const double amplitude =
      std::sin(std::numbers::pi * v) / std::numbers::pi * sum / kDistortionWindowTerms[0];
  return amplitude * amplitude;
}
