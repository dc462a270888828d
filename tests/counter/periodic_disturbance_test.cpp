#include "counter/periodic_disturbance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

namespace {

// Fills the deviations of `count` blocks as the high-resolution fit leaves them when a
// disturbance `oneWay e^(i step x) + otherWay e^(-i step x)` adds to a steady tone: the line
// through the blocks' phases has taken up the disturbance's phase along 1 and x, so the
// deviations lack it. Returns what the line's slope is off by: that taken-up slope.
double fillDeviations(PeriodicDisturbance& fit, int count, double step, std::complex<double> oneWay,
                      std::complex<double> otherWay, double noise, unsigned seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> gauss(0, noise);
  const double middle = (count - 1) / 2.0;
  auto disturbance = [&](double x) {
    return oneWay * std::polar(1.0, step * x) + otherWay * std::polar(1.0, -step * x);
  };
  double sum = 0;
  double moment = 0;
  double squares = 0;
  for (int k = 0; k < count; ++k) {
    const double x = k - middle;
    sum += disturbance(x).imag();
    moment += x * disturbance(x).imag();
    squares += x * x;
  }
  const double slope = moment / squares;
  for (int k = 0; k < count; ++k) {
    const double x = k - middle;
    fit.deviations()[k] = disturbance(x) - std::complex<double>(0, sum / count + slope * x) +
                          std::complex<double>(gauss(random), gauss(random));
  }
  return slope;
}

// A disturbance that adds to the tone, at several steps per block and spans: what it moved the
// line's slope by is found within the uncertainty the fit states for it.
TEST(PeriodicDisturbance, StatesWhatTheDisturbanceMovesTheSlopeBy) {
  struct Case {
    const char* name;
    int count;
    double step;
    std::complex<double> oneWay;
    std::complex<double> otherWay;
  };
  const Case cases[] = {
      {"neighbour, six turns", 200, 0.19, {0.03, 0.04}, 0},
      {"neighbour below, two turns", 20, -0.6, {0.05, -0.02}, 0},
      {"hum's two phasors", 150, 0.5, {0.01, 0.004}, {-0.003, 0.006}},
      {"a turn and a half", 60, 0.16, {0.05, 0}, 0},
  };
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
      PeriodicDisturbance fit(256);
      const double moved = fillDeviations(fit, c.count, c.step, c.oneWay, c.otherWay, 1e-4, seed);
      const PeriodicDisturbance::Found found = fit.fit(c.count);
      ASSERT_GE(found.disturbances, 1) << c.name;
      EXPECT_NEAR(found.slopeError, moved, 4 * std::sqrt(found.slopeErrorVariance) + 1e-9)
          << c.name << " seed " << seed;
      // The slope it moved is well above the fit's own noise: the test shows the disturbance.
      EXPECT_GT(std::abs(moved), 4 * std::sqrt(found.slopeErrorVariance)) << c.name;
    }
  }
}

// Noise alone is seldom taken for a disturbance; too few blocks never are.
TEST(PeriodicDisturbance, NoiseAloneAndTooFewBlocksFindNothing) {
  int falseAlarms = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    PeriodicDisturbance fit(256);
    fillDeviations(fit, 100, 1, 0, 0, 0.01, seed);
    if (fit.fit(100).disturbances > 0) ++falseAlarms;
  }
  EXPECT_LE(falseAlarms, 8);  // 1 % meant; a few more allowed for the peak's refinement

  PeriodicDisturbance fit(256);
  fillDeviations(fit, 6, 1.5, {0.1, 0}, 0, 1e-4, 1);
  EXPECT_EQ(fit.fit(6).disturbances, 0);
  EXPECT_EQ(fit.fit(300).disturbances, 0);  // more blocks than it holds
}

}  // namespace
