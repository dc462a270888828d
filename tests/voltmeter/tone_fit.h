#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <vector>

// The reference the distortion meter is checked against: a linear least-squares fit of the
// fundamental and its harmonics at their known frequencies over every sample, with no window
// and no transform. Amplitudes are peak values in the samples' units.
namespace tone_fit {

struct Fit {
  std::vector<double> amplitude;  // [h] for harmonic h = 1 .. last; [0] unused
  double residualPower = 0;       // mean square of what the fit leaves
};

// Solves a x = b in place by Gaussian elimination with partial pivoting.
inline std::vector<double> solve(std::vector<std::vector<double>> a, std::vector<double> b) {
  const std::size_t n = b.size();
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < n; ++r) {
      if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
    }
    std::swap(a[col], a[pivot]);
    std::swap(b[col], b[pivot]);
    for (std::size_t r = col + 1; r < n; ++r) {
      const double f = a[r][col] / a[col][col];
      for (std::size_t c = col; c < n; ++c) a[r][c] -= f * a[col][c];
      b[r] -= f * b[col];
    }
  }
  std::vector<double> x(n);
  for (std::size_t i = n; i-- > 0;) {
    double sum = b[i];
    for (std::size_t c = i + 1; c < n; ++c) sum -= a[i][c] * x[c];
    x[i] = sum / a[i][i];
  }
  return x;
}

// The cosine and sine of each order at sample n, recomputed every 4096 samples so that rounding
// does not pile up over long fits.
class Basis {
 public:
  Basis(const std::vector<int>& orders, double hertz, double rate)
      : turn_(orders.size()), phasor_(orders.size()), step_(orders.size()) {
    for (std::size_t i = 0; i < orders.size(); ++i) {
      turn_[i] = 2 * std::numbers::pi * orders[i] * hertz / rate;
      step_[i] = std::polar(1.0, turn_[i]);
    }
  }
  void at(std::size_t n, std::vector<double>& values) {
    for (std::size_t i = 0; i < phasor_.size(); ++i) {
      if (n % 4096 == 0) phasor_[i] = std::polar(1.0, turn_[i] * static_cast<double>(n));
      values[2 * i] = phasor_[i].real();
      values[2 * i + 1] = phasor_[i].imag();
      phasor_[i] *= step_[i];
    }
  }

 private:
  std::vector<double> turn_;
  std::vector<std::complex<double>> phasor_;
  std::vector<std::complex<double>> step_;
};

// Fits harmonics 1..last of `hertz` (those below half the rate) to the samples.
inline Fit fit(std::span<const float> samples, double hertz, double rate, int last) {
  std::vector<int> orders;
  for (int h = 1; h <= last && h * hertz < rate / 2; ++h) orders.push_back(h);
  const std::size_t columns = 2 * orders.size();
  std::vector<std::vector<double>> normal(columns, std::vector<double>(columns));
  std::vector<double> right(columns);
  std::vector<double> basis(columns);
  Basis first(orders, hertz, rate);
  for (std::size_t n = 0; n < samples.size(); ++n) {
    first.at(n, basis);
    for (std::size_t r = 0; r < columns; ++r) {
      right[r] += basis[r] * samples[n];
      for (std::size_t c = r; c < columns; ++c) normal[r][c] += basis[r] * basis[c];
    }
  }
  for (std::size_t r = 0; r < columns; ++r) {
    for (std::size_t c = 0; c < r; ++c) normal[r][c] = normal[c][r];
  }
  const std::vector<double> x = solve(normal, right);
  Fit result;
  result.amplitude.assign(static_cast<std::size_t>(last) + 1, 0.0);
  for (std::size_t i = 0; i < orders.size(); ++i) {
    result.amplitude[static_cast<std::size_t>(orders[i])] = std::hypot(x[2 * i], x[2 * i + 1]);
  }
  // What the fit leaves, sample by sample (a difference of powers would drown it in rounding).
  Basis second(orders, hertz, rate);
  double residual = 0;
  for (std::size_t n = 0; n < samples.size(); ++n) {
    second.at(n, basis);
    double model = 0;
    for (std::size_t r = 0; r < columns; ++r) model += x[r] * basis[r];
    residual += (samples[n] - model) * (samples[n] - model);
  }
  result.residualPower = residual / static_cast<double>(samples.size());
  return result;
}

}  // namespace tone_fit
