#include "generator/pink_filter.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double kPoleRatio = 5;
constexpr double kLowestPoleHz = 1;
constexpr double kFitFromHz = 10;
constexpr double kFitToRate = 0.49;
constexpr int kFitPoints = 300;
constexpr int kFitRounds = 8;
constexpr double kDbPerNeper = 10 / std::numbers::ln10;  // 10 log10(x) = this * ln(x)

// The power gain in dB of (1 - r z^-1) at cos(omega) = c.
double sectionDb(double r, double c) {
  return kDbPerNeper * std::log(1 - 2 * r * c + r * r);
}

// Solves the n x n system `a` x = b in place (Gauss-Jordan with partial pivoting); false when
// singular.
bool solve(std::vector<std::vector<double>>& a, std::vector<double>& b) {
  const size_t n = b.size();
  for (size_t col = 0; col < n; ++col) {
    size_t pivot = col;
    for (size_t row = col + 1; row < n; ++row) {
      if (std::abs(a[row][col]) > std::abs(a[pivot][col])) pivot = row;
    }
    if (!(std::abs(a[pivot][col]) > 0)) return false;
    std::swap(a[col], a[pivot]);
    std::swap(b[col], b[pivot]);
    for (size_t row = 0; row < n; ++row) {
      if (row == col) continue;
      const double f = a[row][col] / a[col][col];
      for (size_t k = col; k < n; ++k) a[row][k] -= f * a[col][k];
      b[row] -= f * b[col];
    }
  }
  for (size_t i = 0; i < n; ++i) b[i] /= a[i][i];
  return true;
}

}  // namespace

PinkFilter::PinkFilter(double sampleRate) : sampleRate_(sampleRate) {
  if (!(sampleRate > 4 * kFitFromHz)) return;
  for (double pole = kLowestPoleHz; pole < sampleRate && sections_ < kMostSections;
       pole *= kPoleRatio) {
    poles_[static_cast<size_t>(sections_)] = std::exp(-2 * std::numbers::pi * pole / sampleRate);
    zeros_[static_cast<size_t>(sections_)] =
        std::exp(-2 * std::numbers::pi * pole * std::sqrt(kPoleRatio) / sampleRate);
    ++sections_;
  }
  // Gauss-Newton on the zeros and a gain: the response in dB plus 10 log10(f) made flat.
  const auto n = static_cast<size_t>(sections_);
  std::vector<double> cosines(kFitPoints);
  std::vector<double> target(kFitPoints);
  const double top = kFitToRate * sampleRate;
  for (size_t i = 0; i < cosines.size(); ++i) {
    const double hertz = kFitFromHz * std::pow(top / kFitFromHz, double(i) / (kFitPoints - 1));
    cosines[i] = std::cos(2 * std::numbers::pi * hertz / sampleRate);
    target[i] = -10 * std::log10(hertz);
  }
  std::array<double, kMostSections> zeros = zeros_;
  double offset = 0;
  for (int round = 0; round < kFitRounds; ++round) {
    std::vector<std::vector<double>> normal(n + 1, std::vector<double>(n + 1, 0));
    std::vector<double> gradient(n + 1, 0);
    std::vector<double> row(n + 1);
    for (size_t i = 0; i < cosines.size(); ++i) {
      const double c = cosines[i];
      double residual = offset - target[i];
      for (size_t s = 0; s < n; ++s) {
        residual += sectionDb(zeros[s], c) - sectionDb(poles_[s], c);
        row[s] =
            kDbPerNeper * (2 * zeros[s] - 2 * c) / (1 - 2 * zeros[s] * c + zeros[s] * zeros[s]);
      }
      row[n] = 1;
      for (size_t j = 0; j <= n; ++j) {
        gradient[j] += row[j] * residual;
        for (size_t k = 0; k <= n; ++k) normal[j][k] += row[j] * row[k];
      }
    }
    if (!solve(normal, gradient)) break;
    for (size_t s = 0; s < n; ++s) zeros[s] -= gradient[s];
    offset -= gradient[n];
  }
  // The fit is kept only where it stays sound: zeros inside the unit circle.
  bool sound = true;
  for (size_t s = 0; s < n; ++s) sound = sound && std::abs(zeros[s]) < 1;
  if (sound) zeros_ = zeros;
  // The mean power gain over 0 .. half the rate, integrated over log frequency.
  constexpr int kSteps = 4000;
  const double lowest = 1e-9;
  const double ratio = std::log(std::numbers::pi / lowest) / kSteps;
  double power = 0;
  for (int step = 0; step <= kSteps; ++step) {
    const double omega = lowest * std::exp(ratio * step);
    const double weight = (step == 0 || step == kSteps) ? 0.5 : 1;
    power += weight * std::pow(10, responseDb(omega * sampleRate / (2 * std::numbers::pi)) / 10) *
             omega * ratio;
  }
  power /= std::numbers::pi;
  unitGain_ = power > 0 ? 1 / std::sqrt(power) : 1;
}

double PinkFilter::responseDb(double hertz) const {
  const double c = std::cos(2 * std::numbers::pi * hertz / sampleRate_);
  double db = 0;
  for (size_t s = 0; s < static_cast<size_t>(sections_); ++s) {
    db += sectionDb(zeros_[s], c) - sectionDb(poles_[s], c);
  }
  return db;
}

double PinkFilter::process(double white) {
  double x = white;
  for (size_t s = 0; s < static_cast<size_t>(sections_); ++s) {
    const double y = x - zeros_[s] * state_[s] + poles_[s] * output_[s];
    state_[s] = x;
    output_[s] = y;
    x = y;
  }
  return x;
}

void PinkFilter::reset() {
  state_.fill(0);
  output_.fill(0);
}
