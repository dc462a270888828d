#pragma once

#include <cstdint>
#include <span>

// The instrument's spectrum engine: one 16384-point radix-2 transform of 16-bit samples, with
// its bit-reversal table and twiddle tables built once by InitFFT. Real parts come out in double
// precision, imaginary parts in single precision; nothing is scaled.
//
// Every value is rounded exactly where the instrument's stated arithmetic rounds it (products
// and sums in double precision, tr, ti, the imaginary parts and the twiddles stored in single
// precision), so the result is the same, bit for bit, as the plain loop of butterflies with the
// twiddle advanced by its recurrence in every group.
class AudioFFT {
 public:
  static constexpr int kPoints = 16384;
  static constexpr int kBits = 14;

  // The lowest `bits` bits of `value`, reversed.
  static int32_t ReverseBits(int32_t value, uint8_t bits);

  // Builds the bit-reversal table and the twiddle tables. Call once before the first transform.
  void InitFFT();

  // Transforms input[0..16383] into re[0..16383] (real parts) and FftImag() (imaginary parts).
  // Returns false, touching nothing, when either array is shorter than 16384 entries.
  bool ComputeFFT(std::span<const int16_t> input, std::span<double> re);

  // Imaginary parts of the last transform.
  std::span<const float, kPoints> FftImag() const { return std::span<const float, kPoints>(imag_); }

 private:
  friend struct AudioFftKernelChoice;  // lets the tests run every compiled form of the transform

  // The compiled forms of the transform, by the vector instructions they use.
  enum class Kernel : uint8_t { Baseline, Avx2, Avx512 };

  int32_t bitReverseTable_[kPoints] = {};
  float imag_[kPoints] = {};
  // The twiddle sequence (wr, wi) of the stage with half span h, n = 0..h-1, at entries h..2h-1:
  // every group of a stage restarts its twiddle at (1, 0), so the sequence is the same for all.
  // Held in double precision; each value is a single-precision twiddle converted exactly.
  double twiddleRe_[kPoints] = {};
  double twiddleIm_[kPoints] = {};
  Kernel kernel_ = Kernel::Baseline;  // the widest form the processor runs (chosen by InitFFT)
};
