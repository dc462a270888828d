#include "counter/periodic_disturbance.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int kSmallestPoints = 64;
constexpr int kPadding = 2;           // transform points per block, at least
constexpr double kFalseAlarm = 0.01;  // of a disturbance found in noise alone
// A pair whose other way misses the negative conjugate of the one way by at most this share of
// it turns as a frequency modulation of the tone.
constexpr double kModulationMiss = 0.5;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kFewestBlocks = 8;  // fewer: too few to tell a disturbance
constexpr int kRefineRounds = 8;  // of a step between the transform's points
constexpr double kManyTurns = 4;  // over the span: a step refined on the spectrum alone

using Matrix = PeriodicDisturbance::Matrix;
constexpr int kMostSteps = PeriodicDisturbance::kMostSteps;
constexpr int kMostUnknowns = PeriodicDisturbance::kMostUnknowns;

// Inverts the leading `size` rows and columns of `a` in place (Gauss-Jordan with partial
// pivoting); false when they are singular.
bool inverted(Matrix& a, int size) {
  Matrix inverse{};
  for (int i = 0; i < size; ++i) inverse[i][i] = 1;
  double largest = 0;
  for (int r = 0; r < size; ++r) {
    for (int c = 0; c < size; ++c) largest = std::max(largest, std::abs(a[r][c]));
  }
  for (int column = 0; column < size; ++column) {
    int pivot = column;
    for (int r = column + 1; r < size; ++r) {
      if (std::abs(a[r][column]) > std::abs(a[pivot][column])) pivot = r;
    }
    if (!(std::abs(a[pivot][column]) > 1e-12 * largest)) return false;
    std::swap(a[pivot], a[column]);
    std::swap(inverse[pivot], inverse[column]);
    const double scale = 1 / a[column][column];
    for (int c = 0; c < size; ++c) {
      a[column][c] *= scale;
      inverse[column][c] *= scale;
    }
    for (int r = 0; r < size; ++r) {
      if (r == column || a[r][column] == 0) continue;
      const double factor = a[r][column];
      for (int c = 0; c < size; ++c) {
        a[r][c] -= factor * a[column][c];
        inverse[r][c] -= factor * inverse[column][c];
      }
    }
  }
  a = inverse;
  return true;
}

}  // namespace

PeriodicDisturbance::PeriodicDisturbance(int capacity) : capacity_(std::max(capacity, 1)) {
  largestPoints_ = kSmallestPoints;
  while (largestPoints_ < kPadding * capacity_) largestPoints_ *= 2;
  deviations_ = new std::complex<double>[capacity_];
  residuals_ = new std::complex<double>[capacity_];
  spectrum_ = fftw_alloc_complex(largestPoints_);
  auto* bins = static_cast<fftw_complex*>(spectrum_);
  int i = 0;
  for (int points = kSmallestPoints; points <= largestPoints_; points *= 2) {
    plans_[i++] = fftw_plan_dft_1d(points, bins, bins, FFTW_FORWARD, FFTW_ESTIMATE);
  }
}

PeriodicDisturbance::~PeriodicDisturbance() {
  for (void* plan : plans_) {
    if (plan != nullptr) fftw_destroy_plan(static_cast<fftw_plan>(plan));
  }
  fftw_free(spectrum_);
  delete[] residuals_;
  delete[] deviations_;
}

// The step per block of the deviations' strongest spectral line (not the steady one), refined
// between the transform's points.
PeriodicDisturbance::Peak PeriodicDisturbance::strongestStep(const std::complex<double>* values,
                                                             int count, int points) {
  auto* bins = static_cast<fftw_complex*>(spectrum_);
  for (int k = 0; k < points; ++k) {
    bins[k][0] = k < count ? values[k].real() : 0;
    bins[k][1] = k < count ? values[k].imag() : 0;
  }
  int index = 0;
  for (int size = kSmallestPoints; size < points; size *= 2) ++index;
  fftw_execute(static_cast<fftw_plan>(plans_[index]));
  int best = 1;
  double bestPower = -1;
  double total = 0;
  for (int k = 1; k < points; ++k) {
    const double power = bins[k][0] * bins[k][0] + bins[k][1] * bins[k][1];
    total += power;
    if (power > bestPower) {
      bestPower = power;
      best = k;
    }
  }
  // Between the transform's points: the peak of a parabola through the magnitudes about it.
  auto magnitude = [bins, points](int k) {
    const int at = (k % points + points) % points;
    return std::hypot(bins[at][0], bins[at][1]);
  };
  const double left = magnitude(best - 1);
  const double centre = magnitude(best);
  const double right = magnitude(best + 1);
  const double bend = left - 2 * centre + right;
  const double between = bend < 0 ? std::clamp(0.5 * (left - right) / bend, -0.5, 0.5) : 0;
  const double step =
      std::remainder(2 * std::numbers::pi * (best + between) / points, 2 * std::numbers::pi);
  return {step, total > 0 ? bestPower / (total / (points - 1)) : 0};
}

// One joint least-squares fit of the deviations: the amplitude's and the phase's offset, the
// phase's slope, and at each of steps[0 .. stepCount - 1] a phasor turning one way and one turning
// the other. The residuals go into residuals_.
PeriodicDisturbance::Solution PeriodicDisturbance::solve(int count, const double* steps,
                                                         int stepCount) {
  const int unknowns = 3 + 4 * stepCount;
  Solution solution;
  Matrix& normal = solution.inverse;
  double right[kMostUnknowns] = {};
  const double middle = (count - 1) / 2.0;
  std::complex<double> rotors[kMostSteps];
  std::complex<double> turns[kMostSteps];
  auto start = [&] {
    for (int j = 0; j < stepCount; ++j) {
      turns[j] = std::polar(1.0, steps[j]);
      rotors[j] = std::polar(1.0, -steps[j] * middle);
    }
  };
  start();
  double re[kMostUnknowns] = {1, 0, 0};
  double im[kMostUnknowns] = {0, 1, 0};
  for (int k = 0; k < count; ++k) {
    im[2] = k - middle;
    for (int j = 0; j < stepCount; ++j) {
      const double c = rotors[j].real();
      const double s = rotors[j].imag();
      rotors[j] *= turns[j];
      const int at = 3 + 4 * j;
      // b e^(i d x), i b e^(i d x), g e^(-i d x), i g e^(-i d x)
      re[at] = c;
      im[at] = s;
      re[at + 1] = -s;
      im[at + 1] = c;
      re[at + 2] = c;
      im[at + 2] = -s;
      re[at + 3] = s;
      im[at + 3] = c;
    }
    const std::complex<double> y = deviations_[k];
    for (int i = 0; i < unknowns; ++i) {
      right[i] += re[i] * y.real() + im[i] * y.imag();
      for (int j = i; j < unknowns; ++j) normal[i][j] += re[i] * re[j] + im[i] * im[j];
    }
  }
  for (int i = 0; i < unknowns; ++i) {
    for (int j = 0; j < i; ++j) normal[i][j] = normal[j][i];
  }
  if (!inverted(normal, unknowns)) return solution;
  double* values = solution.values;
  for (int i = 0; i < unknowns; ++i) {
    for (int j = 0; j < unknowns; ++j) values[i] += normal[i][j] * right[j];
  }
  // The residuals, and the noise per real part from them.
  start();
  double squares = 0;
  for (int k = 0; k < count; ++k) {
    const double x = k - middle;
    std::complex<double> model(values[0], values[1] + values[2] * x);
    for (int j = 0; j < stepCount; ++j) {
      const int at = 3 + 4 * j;
      model += std::complex<double>(values[at], values[at + 1]) * rotors[j] +
               std::complex<double>(values[at + 2], values[at + 3]) * std::conj(rotors[j]);
      rotors[j] *= turns[j];
    }
    residuals_[k] = deviations_[k] - model;
    squares += std::norm(residuals_[k]);
  }
  solution.noise = squares / std::max(2 * count - unknowns, 1);
  solution.held = solution.noise > 0;
  return solution;
}

// The power at `step` per block of the spectrum of the `count` values kept in spectrum_.
double PeriodicDisturbance::power(int count, double step) const {
  const auto* kept = static_cast<const std::complex<double>*>(spectrum_);
  const std::complex<double> turn = std::polar(1.0, -step);
  std::complex<double> rotor = 1;
  std::complex<double> sum = 0;
  for (int k = 0; k < count; ++k, rotor *= turn) sum += kept[k] * rotor;
  return std::norm(sum);
}

PeriodicDisturbance::Found PeriodicDisturbance::fit(int count) {
  if (count < kFewestBlocks || count > capacity_) return {};
  int points = kSmallestPoints;
  while (points < kPadding * count && points < largestPoints_) points *= 2;
  // The largest of the spectrum's independent peaks of noise alone (about one per block) passes
  // this with probability kFalseAlarm.
  const double threshold = 2 * std::log(count / kFalseAlarm);
  double steps[kMostSteps];
  int found = 0;
  // The search looks in the deviations first, then in what the disturbances found so far leave.
  const std::complex<double>* searched = deviations_;
  while (found < kMostSteps) {
    const Peak peak = strongestStep(searched, count, points);
    // A peak that stands out of the spectrum's mean by less than a quarter of that is noise: not
    // worth a fit.
    if (!(peak.prominence > 0.25 * threshold)) break;
    // A peak within the span's resolution of one found before is that one's remainder.
    bool seen = false;
    for (int j = 0; j < found; ++j) {
      seen = seen || std::abs(std::remainder(peak.step - steps[j], kTwoPi)) * count < kTwoPi;
    }
    if (seen) break;
    // What was searched, kept for refining the step (the fits below overwrite the residuals).
    auto* kept = static_cast<std::complex<double>*>(spectrum_);
    std::copy(searched, searched + count, kept);
    steps[found] = peak.step;
    const Solution trial = solve(count, steps, found + 1);
    if (!trial.held) break;
    // The stronger way's significance, each part against its own variance.
    const int at = 3 + 4 * found;
    double chiSquare = 0;
    for (int way = 0; way < 2; ++way) {
      double sum = 0;
      for (int part = 0; part < 2; ++part) {
        const int i = at + 2 * way + part;
        sum += trial.values[i] * trial.values[i] / (trial.noise * trial.inverse[i][i]);
      }
      chiSquare = std::max(chiSquare, sum);
    }
    if (!(chiSquare > threshold)) break;
    // The step refined between the transform's points, from the points' spacing down to a 128th
    // of it, each round moving at most twice that. Over many turns the spectrum's peak of what
    // was searched is refined (a parabola through its power either side); over few turns, where
    // the line's own corrections pull that peak off its place, the least residual of the fit.
    const bool fewTurns = std::abs(peak.step) * count < kManyTurns * kTwoPi;
    auto measure = [&](double at) {
      if (!fewTurns) return -power(count, at);
      steps[found] = at;
      return solve(count, steps, found + 1).noise;
    };
    double step = peak.step;
    double centre = fewTurns ? trial.noise : -power(count, step);
    for (int round = 0; round < kRefineRounds; ++round) {
      const double probe = kTwoPi / points / (1 << round);
      const double below = measure(step - probe);
      const double above = measure(step + probe);
      const double curve = below - 2 * centre + above;
      if (curve > 0) step += std::clamp(0.5 * (below - above) / curve, -2.0, 2.0) * probe;
      centre = measure(step);
    }
    steps[found] = step;
    // Its residuals for the next search, when there is one.
    if (found + 1 < kMostSteps) solve(count, steps, found + 1);
    ++found;
    searched = residuals_;
  }
  if (found == 0) return {};
  Solution last = solve(count, steps, found);
  if (!last.held) return {};
  // Each step is known only to within its own standard deviation (for a phasor of size b in
  // noise of variance s per part over n blocks, sqrt(12 s / (b^2 n (n^2 - 1)))); what that moves
  // the slope by counts in the error's variance. Over many turns the phasor's drift that such a
  // miss makes passes the line's weights hardly at all, and is left out.
  double stepVariance = 0;
  bool probed = false;
  for (int j = 0; j < found; ++j) {
    if (std::abs(steps[j]) * count >= kManyTurns * kTwoPi) continue;
    const int at = 3 + 4 * j;
    const double size = std::max(std::hypot(last.values[at], last.values[at + 1]),
                                 std::hypot(last.values[at + 2], last.values[at + 3]));
    const double n = count;
    const double spread = std::sqrt(12 * last.noise / (size * size * n * (n * n - 1)));
    const double step = steps[j];
    steps[j] = step + spread;
    const Solution up = solve(count, steps, found);
    steps[j] = step - spread;
    const Solution down = solve(count, steps, found);
    steps[j] = step;
    probed = true;
    if (up.held && down.held) {
      const double change = 0.5 * (up.values[2] - down.values[2]);
      stepVariance += change * change;
    }
  }
  if (probed) last = solve(count, steps, found);  // its residuals are the ones kept
  // The deviations' phase rises by the tone's slope less the line's: the line's slope is off by
  // minus that from the tone's own. A pair that turns as a frequency modulation of the tone does
  // (the one way the negative conjugate of the other) may be one, which moves the tone's mean
  // frequency over the span by its phase's rise over the span; or a disturbance that only looks
  // like one in the blocks (a low hum, which blocks of whole periods see by its change within
  // them). Which it is the blocks cannot tell: the larger of the two is the error stated.
  const double toCarrier = -last.values[2];
  double toMean = toCarrier;
  const double middle = (count - 1) / 2.0;
  for (int j = 0; j < found; ++j) {
    const int at = 3 + 4 * j;
    const std::complex<double> oneWay(last.values[at], last.values[at + 1]);
    const std::complex<double> otherWay(last.values[at + 2], last.values[at + 3]);
    if (std::abs(otherWay + std::conj(oneWay)) > kModulationMiss * std::abs(oneWay)) continue;
    auto phase = [&](double x) {
      return (oneWay * std::polar(1.0, steps[j] * x) + otherWay * std::polar(1.0, -steps[j] * x))
          .imag();
    };
    // From the first block's start to the last one's end.
    toMean -= (phase(middle + 0.5) - phase(-middle - 0.5)) / count;
  }
  Found result{found, std::abs(toMean) > std::abs(toCarrier) ? toMean : toCarrier,
               last.noise * last.inverse[2][2] + stepVariance};
  return result;
}
