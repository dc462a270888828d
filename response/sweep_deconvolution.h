#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "response/real_fft.h"
#include "response/sweep_design.h"

// A recording of the sweep turned into impulse responses: the recording's transform divided by
// the sweep's, within the sweep's band, then cut into the linear impulse response (at the
// latency) and those of harmonics 2..5 (rateSeconds * ln k before it). The transforms are of one
// length, long enough for the recording and the sweep together, planned once.
class SweepDeconvolution {
 public:
  static constexpr int kLastHarmonic = 5;

  SweepDeconvolution(const SweepDesign& design, std::span<const double> recording);

  // Deconvolves against the sweep as a recording clock `clockOffset` faster than the sweep's
  // hears it, and cuts the impulse responses out.
  void run(double clockOffset);

  std::size_t size() const { return fft_.size(); }
  // The sample of the linear impulse response's peak (0 .. size()-1).
  int64_t peak() const { return peak_; }
  // The peak's power over the mean power of the whole deconvolved recording: thousands for a
  // recording of the sweep, tens for one that does not hold it.
  double peakProminence() const;
  // The linear response on the bins of the whole transform (size() / 2 + 1 bins).
  std::span<const std::complex<double>> linear() const { return linear_; }
  // Harmonic k's response on a grid of its own: bin b is b * sampleRate / harmonicSize().
  std::span<const std::complex<double>> harmonic(int k) const { return harmonics_[k - 2]; }
  std::size_t harmonicSize() const { return harmonicFft_ ? harmonicFft_->size() : 0; }
  // Where the band is fully swept: the bins below the sweep's lower fade and above its upper one
  // carry no measurement.
  double flatLowHz() const;
  double flatHighHz() const;

 private:
  void deconvolve(double clockOffset);
  void cutLinear(double clockOffset);
  void cutHarmonics(double clockOffset);
  double harmonicPlace(int k, double clockOffset) const;  // samples, before wrapping

  SweepDesign design_;
  RealFft fft_;
  std::vector<std::complex<double>> recorded_;  // the recording's transform
  std::vector<double> impulse_;                 // the deconvolved recording
  std::vector<std::complex<double>> linear_;
  std::vector<std::vector<std::complex<double>>> harmonics_;
  std::unique_ptr<RealFft> harmonicFft_;
  int64_t peak_ = 0;
};
