#include "voltmeter/a_weighting.h"

namespace {

// The curve's four pole frequencies, in hertz.
constexpr double kF1 = 20.598997;
constexpr double kF2 = 107.65265;
constexpr double kF3 = 737.86223;
constexpr double kF4 = 12194.217;

// The unnormalised power gain; at 1 kHz it is -2.000 dB.
double rawPowerGain(double hertz) {
  const double f2 = hertz * hertz;
  const double numerator = kF4 * kF4 * f2 * f2;
  const double a = f2 + kF1 * kF1;
  const double d = f2 + kF4 * kF4;
  const double amplitude2 =
      (numerator * numerator) / (a * a * (f2 + kF2 * kF2) * (f2 + kF3 * kF3) * d * d);
  return amplitude2;
}

}  // namespace

double aWeightingPowerGain(double hertz) {
  static const double atOneKilohertz = rawPowerGain(1000);
  if (!(hertz > 0)) return 0;
  return rawPowerGain(hertz) / atOneKilohertz;
}
