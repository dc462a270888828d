#include "datalog/trend_summary.h"

#include <algorithm>
#include <cmath>

void TrendSummary::add(double value) {
  if (!std::isfinite(value)) return;
  TrendSummary one;
  one.count = 1;
  one.min = value;
  one.max = value;
  one.mean = value;
  merge(one);
}

void TrendSummary::merge(const TrendSummary& other) {
  if (other.count == 0) return;
  if (count == 0) {
    *this = other;
    return;
  }
  const double total = static_cast<double>(count + other.count);
  const double delta = other.mean - mean;
  mean += delta * static_cast<double>(other.count) / total;
  m2 += other.m2 +
        delta * delta * static_cast<double>(count) * static_cast<double>(other.count) / total;
  min = std::min(min, other.min);
  max = std::max(max, other.max);
  count += other.count;
}

double TrendSummary::standardDeviation() const {
  if (count < 2) return 0;
  return std::sqrt(std::max(0.0, m2 / static_cast<double>(count)));
}
