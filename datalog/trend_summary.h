#pragma once

#include <cstdint>

// Count, extremes, mean and spread of one quantity over a run of readings, kept so that two runs
// combine exactly (Welford's sums, joined as Chan's): a time step of the trend folds readings,
// and a span folds time steps. Readings that are not numbers (no reading) are not counted.
struct TrendSummary {
  int64_t count = 0;
  double min = 0;
  double max = 0;
  double mean = 0;
  double m2 = 0;  // sum of squared deviations from the mean

  void add(double value);
  void merge(const TrendSummary& other);
  // The population standard deviation; 0 for fewer than two readings.
  double standardDeviation() const;
};
