#pragma once

#include <array>
#include <cstdint>

// AVE Fr for high-resolution readings: the mean of the last `count` readings of one steady
// tone. A cycle without a reading, or a reading that left the gate's own tone (a restart of
// its gate), starts the average again. Fixed storage.
class HighResolutionAverage {
 public:
  static constexpr int kMostReadings = 1000;  // AVE COUNT's largest value

  // Adds a reading; `restarted` when the estimator's gate began afresh since the last one.
  void add(double hertz, int count, bool restarted);
  // A cycle without a reading.
  void clear() { held_ = 0; }

  // The mean of the readings held; 0 when none.
  double mean() const;
  int held() const { return held_; }

 private:
  std::array<double, kMostReadings> readings_{};
  int next_ = 0;
  int held_ = 0;
  int count_ = 0;
};
