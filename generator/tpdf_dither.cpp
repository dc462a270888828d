#include "generator/tpdf_dither.h"

#include <algorithm>
#include <cmath>

void TpdfDither::apply(std::span<float> samples, int bits) {
  if (bits < 2 || bits > 24) return;
  const double steps = std::ldexp(1.0, bits - 1);
  for (float& sample : samples) {
    const double dither = noise_.uniform() - noise_.uniform();  // -1 .. 1 step, triangular
    const double value = std::isfinite(sample) ? sample * steps + dither : 0;
    const double step = std::clamp(std::nearbyint(value), -steps, steps - 1);
    sample = static_cast<float>(step / steps);
  }
}
