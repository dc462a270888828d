/*
 * Converts full-scale fractions to clipped 16-bit steps, and keeps full-resolution samples with
 * non-finite ones silenced.
 */
#include "core/sample_scale.h"

#include <cmath>

int16_t toSixteenBits(double sample) {
  // Rounds in the current rounding mode, by default half to even: 2.5 steps gives 2.
  const double scaled = std::nearbyint(sample * kSixteenBitSteps);
  if (!(scaled > -32768.0)) return -32768;  // also a NaN sample
  if (scaled > 32767.0) return 32767;
  return static_cast<int16_t>(scaled);
}

float fullResolution(double sample) {
  return std::isfinite(sample) ? static_cast<float>(sample) : 0.0f;
}
