#pragma once

#include <cstdint>
#include <span>

// The instrument's spectrum engine: one 16384-point radix-2 transform of 16-bit samples, with
// its bit-reversal table built once by InitFFT. Real parts come out in double precision,
// imaginary parts in single precision; nothing is scaled.
class AudioFFT {
 public:
  static constexpr int kPoints = 16384;
  static constexpr int kBits = 14;

  // The lowest `bits` bits of `value`, reversed.
  static int32_t ReverseBits(int32_t value, uint8_t bits);

  // Builds the bit-reversal table. Call once before the first transform.
  void InitFFT();

  // Transforms input[0..16383] into re[0..16383] (real parts) and FftImag() (imaginary parts).
  // Returns false, touching nothing, when either array is shorter than 16384 entries.
  bool ComputeFFT(std::span<const int16_t> input, std::span<double> re);

  // Imaginary parts of the last transform.
  std::span<const float, kPoints> FftImag() const { return std::span<const float, kPoints>(imag_); }

 private:
  int32_t bitReverseTable_[kPoints] = {};
  float imag_[kPoints] = {};
};
