#pragma once

#include <complex>
#include <span>

// One second-order section, y = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) x, run in the
// transposed direct form II.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double s1 = 0, s2 = 0;

  double step(double x) {
    const double y = b0 * x + s1;
    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
  }
  void clearState() { s1 = s2 = 0; }
};

// An analogue section (n2 s^2 + n1 s + n0) / (d2 s^2 + d1 s + d0), s in radians per second,
// mapped by the bilinear transform at `rate` (its corner frequencies prewarped by the caller).
Biquad bilinearSection(double n2, double n1, double n0, double d2, double d1, double d0,
                       double rate);
// A corner of `hertz` prewarped for the bilinear transform at `rate`, in radians per second.
double prewarped(double hertz, double rate);
// The complex gain of the sections in cascade at `hertz`, run at `rate`.
std::complex<double> cascadeResponse(std::span<const Biquad> sections, double hertz, double rate);
