#include "core/axis_ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Steps of a decade, in the order tried.
constexpr std::array<double, 3> kSteps{1, 2, 5};

// The most ticks an axis is given, whatever is asked: bounds the work for a tiny step.
constexpr int kMostTicks = 1000;

int decimalsOf(double step) {
  const double digits = std::ceil(-std::log10(step) - 1e-9);
  return digits > 0 ? static_cast<int>(digits) : 0;
}

// The ticks of `step` in [low, high], counted from the first multiple of the step.
LinearTicks ticksOfStep(double low, double high, double step) {
  // A tick a hair outside the range (by rounding) still counts as inside.
  const double slack = step * 1e-9;
  const double first = std::ceil((low - slack) / step);
  const double last = std::floor((high + slack) / step);
  LinearTicks ticks;
  ticks.first = first * step;
  ticks.step = step;
  ticks.count =
      last >= first ? static_cast<int>(std::min<double>(last - first + 1, kMostTicks + 1)) : 0;
  ticks.decimals = decimalsOf(step);
  return ticks;
}

}  // namespace

LinearTicks linearTicks(double low, double high, int most) {
  if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) return {};
  most = std::clamp(most, 2, kMostTicks);
  // Start a decade below the step that would give `most` ticks, and go up 1-2-5.
  double decade = std::pow(10.0, std::floor(std::log10((high - low) / most)) - 1);
  for (int tries = 0; tries < 12; ++tries, decade *= 10) {
    for (const double factor : kSteps) {
      const LinearTicks ticks = ticksOfStep(low, high, factor * decade);
      if (ticks.count <= most) return ticks;
    }
  }
  return {};
}

std::vector<std::string> linearTickLabels(const LinearTicks& ticks) {
  std::vector<std::string> labels;
  labels.reserve(static_cast<std::size_t>(ticks.count));
  for (int i = 0; i < ticks.count; ++i) {
    double value = ticks.first + i * ticks.step;
    // A tick that is zero but for rounding is written as zero.
    if (std::fabs(value) < ticks.step * 1e-6) value = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", ticks.decimals, value);
    labels.emplace_back(text);
  }
  return labels;
}

std::vector<double> logFrequencyTicks(double lowHz, double highHz) {
  std::vector<double> ticks;
  if (!(lowHz > 0) || !(highHz >= lowHz) || !std::isfinite(highHz)) return ticks;
  for (double decade = std::pow(10.0, std::floor(std::log10(lowHz))); decade <= highHz;
       decade *= 10) {
    for (const double factor : kSteps) {
      const double value = factor * decade;
      if (value >= lowHz * (1 - 1e-9) && value <= highHz * (1 + 1e-9)) ticks.push_back(value);
    }
  }
  return ticks;
}

std::string frequencyTickLabel(double hertz) {
  char text[32];
  if (hertz >= 1000) {
    std::snprintf(text, sizeof text, "%gk", hertz / 1000);
  } else {
    std::snprintf(text, sizeof text, "%g", hertz);
  }
  return text;
}
