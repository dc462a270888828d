#pragma once

#include <cstdint>

// Samples as fractions of full scale (-1 .. 1, the form the frame ring keeps at any input's
// resolution) and as the 16-bit steps of the measurement cycle (full scale 32768 steps).
inline constexpr double kSixteenBitSteps = 32768.0;

// A fraction of full scale to the nearest 16-bit step; beyond full scale it clips, and a
// sample that is not a number is taken as the lowest step.
int16_t toSixteenBits(double sample);

// A 16-bit step as a fraction of full scale: exact, and toSixteenBits gives the step back.
inline float fromSixteenBits(int16_t sample) {
  return static_cast<float>(sample / kSixteenBitSteps);
}

// A sample kept at full resolution: a sample that is not a finite number is silence.
float fullResolution(double sample);
