#include "meters/flutter_filter.h"

#include <cmath>
#include <numbers>

Biquad bilinearSection(double n2, double n1, double n0, double d2, double d1, double d0,
                       double rate) {
  const double k = 2 * rate;
  const double k2 = k * k;
  const double a0 = d2 * k2 + d1 * k + d0;
  Biquad q;
  q.b0 = (n2 * k2 + n1 * k + n0) / a0;
  q.b1 = (2 * n0 - 2 * n2 * k2) / a0;
  q.b2 = (n2 * k2 - n1 * k + n0) / a0;
  q.a1 = (2 * d0 - 2 * d2 * k2) / a0;
  q.a2 = (d2 * k2 - d1 * k + d0) / a0;
  return q;
}

double prewarped(double hertz, double rate) {
  return 2 * rate * std::tan(std::numbers::pi * hertz / rate);
}

std::complex<double> cascadeResponse(std::span<const Biquad> sections, double hertz, double rate) {
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hertz / rate);
  const std::complex<double> z2 = z1 * z1;
  std::complex<double> gain = 1;
  for (const Biquad& q : sections) {
    gain *= (q.b0 + q.b1 * z1 + q.b2 * z2) / (1.0 + q.a1 * z1 + q.a2 * z2);
  }
  return gain;
}
