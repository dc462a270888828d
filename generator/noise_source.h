#pragma once

#include <array>
#include <cstdint>

// A seeded source of random numbers for the noises and the dither (xoshiro256**, its state
// filled from the seed by splitmix64): the same seed gives the same numbers on every machine.
class NoiseSource {
 public:
  explicit NoiseSource(uint64_t seed = 1) { reseed(seed); }

  void reseed(uint64_t seed);
  // Uniform in [0, 1), from the top 53 bits.
  double uniform();
  // Normal with mean 0 and variance 1 (Box-Muller, the second value of each pair kept).
  double gaussian();

 private:
  uint64_t next();

  std::array<uint64_t, 4> state_{};
  double spare_ = 0;
  bool hasSpare_ = false;
};
