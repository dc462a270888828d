#pragma once

#include <array>
#include <complex>

#include "meters/flutter_filter.h"

// The flutter weighting: how much a speed variation at each rate counts, 0 dB at 4 Hz, falling
// about 6 dB per octave either side, with a further drop below 0.5 Hz. The curve is a
// second-order high-pass at 0.442 Hz (Q 0.678), a first-order high-pass at 1.541 Hz, a first-order
// low-pass at 9.123 Hz, and a zero at 42.16 Hz with a pole at 56.89 Hz that keep the slope above
// 10 Hz near 5 dB per octave, as the table asks.

// One row of the weighting table: the rate, the relative response and its tolerance either side.
struct FlutterWeightingPoint {
  double hertz;
  double db;
  double toleranceDb;
};

inline constexpr std::array<FlutterWeightingPoint, 16> kFlutterWeightingTable{{
    {0.2, -30.6, 2.0},
    {0.315, -19.7, 2.0},
    {0.4, -15.0, 2.0},
    {0.63, -8.4, 2.0},
    {0.8, -6.0, 2.0},
    {1.0, -4.2, 2.0},
    {1.6, -1.8, 2.0},
    {2.0, -0.9, 2.0},
    {4.0, 0.0, 0.0},
    {6.3, -0.9, 2.0},
    {10, -2.1, 2.0},
    {20, -5.9, 2.0},
    {40, -10.4, 2.0},
    {63, -14.2, 2.0},
    {100, -17.3, 2.0},
    {200, -23.0, 2.0},
}};

// The curve's complex gain at a rate of `hertz`, 1 at 4 Hz.
std::complex<double> flutterWeighting(double hertz);
// Its gain in dB.
double flutterWeightingDb(double hertz);

// The curve as a filter run at `rate` (the rate of the speed samples): three sections, their
// corners prewarped, the gain at 4 Hz made exactly 1.
std::array<Biquad, 3> flutterWeightingFilter(double rate);

// The band every flutter reading is limited to above: a fourth-order Butterworth low-pass at
// 400 Hz (0.2 % down at 200 Hz), at `rate`.
std::array<Biquad, 2> flutterBandLimit(double rate);
