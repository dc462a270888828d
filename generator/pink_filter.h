#pragma once

#include <array>

// The filter that makes pink noise (power falling 3 dB per octave) from white: first-order
// sections in cascade, their poles every factor of 5 in frequency from 1 Hz up to the sample
// rate, and each zero first half-way (in log frequency) to the next pole, then moved by a
// least-squares fit so that the whole response lies on the -3 dB per octave line from 10 Hz to
// 0.49 of the sample rate (within about 0.12 dB at the usual rates), the band's top included.
// Below 1 Hz the response levels off. Built once per rate; process() allocates nothing.
class PinkFilter {
 public:
  static constexpr int kMostSections = 16;

  explicit PinkFilter(double sampleRate);

  // The next output for the next white input.
  double process(double white);
  void reset();

  // The gain in dB at `hertz` (0 < hertz < half the rate), for the response's checks.
  double responseDb(double hertz) const;
  // The gain that makes unit-variance white noise into pink noise of unit variance.
  double unitPowerGain() const { return unitGain_; }

 private:
  double sampleRate_;
  int sections_ = 0;
  std::array<double, kMostSections> zeros_{};  // (1 - zero z^-1) / (1 - pole z^-1)
  std::array<double, kMostSections> poles_{};
  std::array<double, kMostSections> state_{};   // each section's last input
  std::array<double, kMostSections> output_{};  // each section's last output
  double unitGain_ = 1;
};
