#pragma once

#include <cstdint>
#include <span>

#include "generator/noise_source.h"

// The dither of a float signal that goes to 16 (or 24) bits: triangular noise of +-1 step (the
// sum of two independent uniform noises of +-1/2 step) added before rounding to the nearest
// step, so the error that remains is a noise independent of the signal, with no distortion.
// Its power is that of the rounding (step^2 / 12) and the dither's (2 step^2 / 12): step^2 / 4
// in all, an rms of half a step.
class TpdfDither {
 public:
  explicit TpdfDither(uint64_t seed = 1) : noise_(seed) {}

  // Each sample (a fraction of full scale) dithered and put on the steps of a `bits`-bit sample
  // (2..24): a whole number of 1 / 2^(bits-1), clipped to -1 .. 1 - step. Each value is exact in
  // a float.
  void apply(std::span<float> samples, int bits);

 private:
  NoiseSource noise_;
};
