#include "response/real_fft.h"

#include <fftw3.h>

#include <algorithm>
#include <initializer_list>
#include <new>

RealFft::RealFft(std::size_t size)
    : size_(size),
      samples_(fftw_alloc_real(size)),
      spectrum_(reinterpret_cast<std::complex<double>*>(fftw_alloc_complex(size / 2 + 1))) {
  if (samples_ == nullptr || spectrum_ == nullptr) throw std::bad_alloc();
  auto* bins = reinterpret_cast<fftw_complex*>(spectrum_);
  const int n = static_cast<int>(size);
  forwardPlan_ = fftw_plan_dft_r2c_1d(n, samples_, bins, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
  inversePlan_ = fftw_plan_dft_c2r_1d(n, bins, samples_, FFTW_ESTIMATE);
}

RealFft::~RealFft() {
  fftw_destroy_plan(static_cast<fftw_plan>(forwardPlan_));
  fftw_destroy_plan(static_cast<fftw_plan>(inversePlan_));
  fftw_free(samples_);
  fftw_free(spectrum_);
}

void RealFft::forward() {
  fftw_execute(static_cast<fftw_plan>(forwardPlan_));
}

void RealFft::inverse() {
  fftw_execute(static_cast<fftw_plan>(inversePlan_));
}

std::size_t RealFft::goodSize(std::size_t least) {
  for (std::size_t n = std::max<std::size_t>(least, 2);; ++n) {
    std::size_t rest = n;
    for (const std::size_t p : {2, 3, 5, 7}) {
      while (rest % p == 0) rest /= p;
    }
    if (rest == 1) return n;
  }
}
