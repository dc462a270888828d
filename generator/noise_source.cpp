#include "generator/noise_source.h"

#include <cmath>
#include <numbers>

namespace {

uint64_t rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

void NoiseSource::reseed(uint64_t seed) {
  for (uint64_t& word : state_) word = splitmix64(seed);
  hasSpare_ = false;
}

uint64_t NoiseSource::next() {
  const uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

double NoiseSource::uniform() {
  return std::ldexp(static_cast<double>(next() >> 11), -53);
}

double NoiseSource::gaussian() {
  if (hasSpare_) {
    hasSpare_ = false;
    return spare_;
  }
  // 1 - uniform() lies in (0, 1]: the logarithm is finite.
  const double radius = std::sqrt(-2 * std::log(1 - uniform()));
  const double angle = 2 * std::numbers::pi * uniform();
  spare_ = radius * std::sin(angle);
  hasSpare_ = true;
  return radius * std::cos(angle);
}
