#pragma once

#include <array>
#include <complex>

// A periodic disturbance (hum, a neighbouring tone, vibrato) is deterministic within the gate:
// fitted, what it moves the high-resolution reading by is known in size, not a noise average.
// A disturbance that adds to the tone turns each block's complex amplitude, taken relative to the
// fitted line, by a rotating phasor, moving amplitude and phase alike; a modulation of the tone
// turns it both ways at once.
//
// Given the blocks' relative deviations y_k = tone_k / (level e^(i line_k)) - 1 at x = k - middle,
// a disturbance's step per block is found as the strongest peak of their spectrum, and the
// deviations are fitted jointly by least squares with the line's own corrections (an offset of
// the amplitude and of the phase, and of the phase's slope) and a phasor turning each way at
// that step; the step is refined, and a second disturbance looked for in what is left. One
// counts as found when it stands out of the rest beyond what the largest of the spectrum's peaks
// of noise alone reaches (at a false alarm of 1 %). The fit's correction of the slope is then
// what they moved the line's slope by; its variance counts the noise and the step's own
// uncertainty.
//
// Storage is allocated at construction; a fit allocates nothing.
class PeriodicDisturbance {
 public:
  static constexpr int kMostSteps = 2;  // disturbances looked for, one after another
  static constexpr int kMostUnknowns = 3 + 4 * kMostSteps;
  using Matrix = std::array<std::array<double, kMostUnknowns>, kMostUnknowns>;

  struct Found {
    int disturbances = 0;   // how many were found
    double slopeError = 0;  // radians per block the line's slope is off by, all of them together
    double slopeErrorVariance = 0;  // of slopeError, from the fit's residuals
  };

  // For at most `capacity` blocks.
  explicit PeriodicDisturbance(int capacity);
  ~PeriodicDisturbance();
  PeriodicDisturbance(const PeriodicDisturbance&) = delete;
  PeriodicDisturbance& operator=(const PeriodicDisturbance&) = delete;

  // The blocks' relative deviations, to be filled before fit(), `capacity` of them.
  std::complex<double>* deviations() { return deviations_; }
  // Looks for disturbances in deviations()[0 .. count - 1] and fits them.
  Found fit(int count);
  // What is left of the deviations once the disturbances found and the line's own corrections
  // are taken out (valid after a fit that found some).
  const std::complex<double>* residuals() const { return residuals_; }

 private:
  struct Solution {
    bool held = false;
    double values[kMostUnknowns] = {};
    Matrix inverse{};  // of the normal equations
    double noise = 0;  // variance per real part of the residuals
  };

  struct Peak {
    double step = 0;        // radians per block
    double prominence = 0;  // its power over the spectrum's mean
  };
  Peak strongestStep(const std::complex<double>* values, int count, int points);
  Solution solve(int count, const double* steps, int stepCount);
  double power(int count, double step) const;

  int capacity_;
  int largestPoints_;
  std::complex<double>* deviations_;
  std::complex<double>* residuals_;
  void* spectrum_;  // largestPoints_ complex bins
  void* plans_[16] = {};
};
