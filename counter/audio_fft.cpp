#include "counter/audio_fft.h"

#include <cmath>

int32_t AudioFFT::ReverseBits(int32_t value, uint8_t bits) {
  int32_t result = 0;
  for (uint8_t i = 0; i < bits; ++i) {
    result = result * 2 + (value & 1);
    value = value / 2;
  }
  return result;
}

void AudioFFT::InitFFT() {
  for (int i = 0; i < kPoints; ++i) bitReverseTable_[i] = ReverseBits(i, kBits);
}

bool AudioFFT::ComputeFFT(std::span<const int16_t> input, std::span<double> re) {
  if (input.size() < kPoints || re.size() < kPoints) return false;
  for (int i = 0; i < kPoints; ++i) {
    const int32_t j = bitReverseTable_[i];
    re[j] = input[i];
    imag_[j] = 0.0f;
  }
  for (int half = 1, span = 2; span <= kPoints; half = span, span *= 2) {
    const float theta = static_cast<float>(6.28318530717958 / span);
    float p = static_cast<float>(std::sin(static_cast<double>(theta) / 2.0));
    p = static_cast<float>(2.0 * p * p);
    const float q = static_cast<float>(std::sin(static_cast<double>(theta)));
    for (int m = 0; m < kPoints; m += span) {
      float wr = 1.0f;
      float wi = 0.0f;
      for (int n = 0; n < half; ++n) {
        const int j = m + n;
        const int k = j + half;
        const double wrd = wr;
        const double wid = wi;
        const float tr = static_cast<float>(wrd * re[k] - double{imag_[k]} * wid);
        const float ti = static_cast<float>(double{imag_[k]} * wrd + wid * re[k]);
        re[k] = re[j] - tr;
        imag_[k] = static_cast<float>(double{imag_[j]} - ti);
        re[j] = re[j] + tr;
        imag_[j] = static_cast<float>(double{imag_[j]} + ti);
        const float t = static_cast<float>(wid * q + wrd * p);
        wi = static_cast<float>(wid - (double{p} * wid - wrd * q));
        wr = static_cast<float>(wrd - t);
      }
    }
  }
  return true;
}
