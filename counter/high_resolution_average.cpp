#include "counter/high_resolution_average.h"

#include <algorithm>

void HighResolutionAverage::add(double hertz, int count, bool restarted) {
  const int window = std::clamp(count, 1, kMostReadings);
  if (restarted || window != count_) held_ = 0;
  count_ = window;
  if (held_ == 0) next_ = 0;
  readings_[static_cast<std::size_t>(next_)] = hertz;
  next_ = (next_ + 1) % count_;
  held_ = std::min(held_ + 1, count_);
}

double HighResolutionAverage::mean() const {
  if (held_ == 0) return 0;
  // Added afresh each time, so a reading that left the window leaves no rounding behind.
  double sum = 0;
  for (int i = 0; i < held_; ++i) sum += readings_[static_cast<std::size_t>(i)];
  return sum / held_;
}
