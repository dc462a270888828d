#include "counter/timebase_correction.h"

#include <cmath>

std::optional<double> clockErrorPpm(double measuredHertz, double trueHertz) {
  if (!(std::isfinite(measuredHertz) && measuredHertz > 0)) return std::nullopt;
  if (!(std::isfinite(trueHertz) && trueHertz > 0)) return std::nullopt;
  const double ppm = (trueHertz / measuredHertz - 1) * 1e6;
  if (!(std::abs(ppm) <= kLargestClockErrorPpm)) return std::nullopt;
  return ppm;
}

double correctedForClock(double measuredHertz, double clockErrorPpm) {
  return measuredHertz * (1 + clockErrorPpm * 1e-6);
}
