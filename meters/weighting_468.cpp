#include "meters/weighting_468.h"

namespace {

// The curve's closed form: R(f) = k f / |h1(f) + j h2(f)|.
double rawPowerGain(double f) {
  const double f2 = f * f;
  const double h1 = -4.737338981378384e-24 * f2 * f2 * f2 + 2.043828333606125e-15 * f2 * f2 -
                    1.363894795463638e-7 * f2 + 1;
  const double h2 = 1.306612257412824e-19 * f2 * f2 * f - 2.118150887518656e-11 * f2 * f +
                    5.559488023498642e-4 * f;
  const double r = 1.246332637532143e-4 * f;
  return r * r / (h1 * h1 + h2 * h2);
}

}  // namespace

double itu468PowerGain(double hertz) {
  static const double atOneKilohertz = rawPowerGain(1000);
  if (!(hertz > 0)) return 0;
  return rawPowerGain(hertz) / atOneKilohertz;
}
