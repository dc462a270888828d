#pragma once

#include <complex>
#include <cstddef>
#include <span>

// A real transform of one length through FFTW, its two plans made once at construction and
// used for every transform of that length. The forward transform of n real samples gives
// n / 2 + 1 bins (sum x[n] e^(-2 pi i k n / N)); the inverse gives back N times the samples.
class RealFft {
 public:
  explicit RealFft(std::size_t size);
  ~RealFft();
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  std::size_t size() const { return size_; }
  std::size_t bins() const { return size_ / 2 + 1; }

  // The time buffer (size() samples) and the bins (bins() values) the plans work on.
  std::span<double> samples() { return {samples_, size_}; }
  std::span<std::complex<double>> spectrum() { return {spectrum_, bins()}; }

  void forward();  // samples() to spectrum(); samples() is kept
  void inverse();  // spectrum() to samples(); spectrum() is overwritten

  // The smallest length from `least` up whose only prime factors are 2, 3, 5 and 7.
  static std::size_t goodSize(std::size_t least);

 private:
  std::size_t size_;
  double* samples_;
  std::complex<double>* spectrum_;
  void* forwardPlan_;
  void* inversePlan_;
};
