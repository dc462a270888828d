#include "counter/audio_fft.h"

#include <cmath>
#include <cstring>
#include <utility>

// The transform is written once with vectors of L lanes and compiled three times: with 512-bit
// vectors, with 256-bit vectors, and for the plain x86-64 instruction set. Every form computes
// the same operations in the same order on every value; this file is built with
// -ffp-contract=off, so no product and sum are ever fused into one rounding.
//
// How each value is rounded, per butterfly (k = j + half span, twiddle (wr, wi) in single
// precision):
//   tr = single(wr*re[k] - imag[k]*wi)    ti = single(imag[k]*wr + wi*re[k])   (double sums)
//   re[k] = re[j] - tr    re[j] = re[j] + tr                                   (double)
//   imag[k] = imag[j] - ti    imag[j] = imag[j] + ti                           (single)
// The imaginary sums are formed in single precision directly: the exact sum of two
// single-precision numbers rounded to double and then to single is the same as that sum rounded
// to single at once (double has more than twice single's precision plus two bits).
//
// The butterflies of one stage are independent of each other, and every group of a stage uses
// the same twiddle sequence, so a stage can run four or eight butterflies side by side, and two
// stages can run in one pass over the data without changing any value.

// The vector helpers below are always inlined and never called across a function boundary, so
// the note that wide vector arguments pass differently without AVX does not apply to them.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr int kPoints = AudioFFT::kPoints;
constexpr int kQuarter = kPoints / 4;

struct Arrays {
  const int16_t* input;
  double* re;
  float* im;
  const int32_t* bitReverse;
  const double* twiddleRe;
  const double* twiddleIm;
};

// Vectors of L lanes and the butterfly on them.
template <int L>
struct Lanes {
  typedef double Reals __attribute__((vector_size(L * sizeof(double))));
  typedef float Imags __attribute__((vector_size(L * sizeof(float))));

  // L complex values: real parts in double, imaginary parts in single precision.
  struct Points {
    Reals re;
    Imags im;
  };

  struct Twiddle {
    Reals re;
    Reals im;
  };

  // Loads and stores of whole vectors, at any alignment.
  [[gnu::always_inline]] static Reals loadReals(const double* from) {
    Reals v;
    std::memcpy(&v, from, sizeof v);
    return v;
  }
  [[gnu::always_inline]] static Imags loadImags(const float* from) {
    Imags v;
    std::memcpy(&v, from, sizeof v);
    return v;
  }

  // Exact conversions to double, written lane by lane: the compiler makes one full-width
  // conversion of this, where a whole-vector conversion comes out in halves.
  template <typename From, std::size_t... I>
  [[gnu::always_inline]] static Reals toReals(const From& v, std::index_sequence<I...>) {
    return Reals{static_cast<double>(v[I])...};
  }
  template <typename From>
  [[gnu::always_inline]] static Reals toReals(const From& v) {
    return toReals(v, std::make_index_sequence<L>());
  }
  [[gnu::always_inline]] static Reals widen(const Imags& v) { return toReals(v); }

  [[gnu::always_inline]] static Twiddle broadcast(double wr, double wi) {
    Twiddle w;
    for (int lane = 0; lane < L; ++lane) {
      w.re[lane] = wr;
      w.im[lane] = wi;
    }
    return w;
  }

  [[gnu::always_inline]] static Twiddle loadTwiddle(const double* re, const double* im) {
    return {loadReals(re), loadReals(im)};
  }

  [[gnu::always_inline]] static Points loadPoints(const double* re, const float* im) {
    return {loadReals(re), loadImags(im)};
  }

  [[gnu::always_inline]] static void storePoints(double* re, float* im, const Points& p) {
    std::memcpy(re, &p.re, sizeof p.re);
    std::memcpy(im, &p.im, sizeof p.im);
  }

  // One radix-2 butterfly in each lane, rounded as the instrument's arithmetic states.
  [[gnu::always_inline]] static void butterfly(Points& j, Points& k, const Twiddle& w) {
    const Reals kIm = widen(k.im);
    const Imags tr = __builtin_convertvector(w.re * k.re - kIm * w.im, Imags);
    const Imags ti = __builtin_convertvector(kIm * w.re + w.im * k.re, Imags);
    const Reals trWide = widen(tr);
    k.re = j.re - trWide;
    j.re = j.re + trWide;
    k.im = j.im - ti;
    j.im = j.im + ti;
  }
};

// Rows r0..r3 of four lanes become columns: afterwards r<n> holds lane n of every row.
template <typename Vector>
[[gnu::always_inline]] inline void transpose(Vector& r0, Vector& r1, Vector& r2, Vector& r3) {
  const Vector t0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);
  const Vector t1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
  const Vector t2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);
  const Vector t3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
  r0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  r1 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  r2 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  r3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Four consecutive samples as doubles, exact (by way of 32-bit integers, which converts in
// whole vectors).
[[gnu::always_inline]] inline Lanes<4>::Reals samplesToReals(const int16_t* from) {
  typedef short Samples __attribute__((vector_size(4 * sizeof(short))));
  typedef int Words __attribute__((vector_size(4 * sizeof(int))));
  Samples v;
  std::memcpy(&v, from, sizeof v);
  return Lanes<4>::toReals(__builtin_convertvector(v, Words));
}

// Bit-reversed load and the first two stages (spans 2 and 4). For b < 4096, positions
// rev(b) + r (r = 0..3, rev(b) a multiple of 4) hold input b + rev(r), where rev(1) = 8192,
// rev(2) = 4096, rev(3) = 12288. So four lanes of consecutive b read four consecutive samples
// from each quarter of the input, and after a transpose each lane's four results are stored
// at four consecutive positions. The b are visited as b = rev(c) / 4 for c = 0, 1, 2, ...: then
// lane t stores at 4c + rev(t), four streams that each move on by four positions per step
// (the input is small and read in any order at little cost; the results are not).
[[gnu::always_inline]] inline void loadFirstTwoStages(const Arrays& a) {
  using V = Lanes<4>;
  const V::Twiddle span2 = V::broadcast(a.twiddleRe[1], a.twiddleIm[1]);
  const V::Twiddle span4First = V::broadcast(a.twiddleRe[2], a.twiddleIm[2]);
  const V::Twiddle span4Second = V::broadcast(a.twiddleRe[3], a.twiddleIm[3]);
  const V::Imags zero = {};
  for (int c = 0; c < kQuarter / 4; ++c) {
    const int b = a.bitReverse[c] / 4;
    V::Points x0 = {samplesToReals(a.input + b), zero};
    V::Points x1 = {samplesToReals(a.input + b + 2 * kQuarter), zero};
    V::Points x2 = {samplesToReals(a.input + b + kQuarter), zero};
    V::Points x3 = {samplesToReals(a.input + b + 3 * kQuarter), zero};
    V::butterfly(x0, x1, span2);
    V::butterfly(x2, x3, span2);
    V::butterfly(x0, x2, span4First);
    V::butterfly(x1, x3, span4Second);
    transpose(x0.re, x1.re, x2.re, x3.re);
    transpose(x0.im, x1.im, x2.im, x3.im);
    V::storePoints(a.re + a.bitReverse[b], a.im + a.bitReverse[b], x0);
    V::storePoints(a.re + a.bitReverse[b + 1], a.im + a.bitReverse[b + 1], x1);
    V::storePoints(a.re + a.bitReverse[b + 2], a.im + a.bitReverse[b + 2], x2);
    V::storePoints(a.re + a.bitReverse[b + 3], a.im + a.bitReverse[b + 3], x3);
  }
}

// Two stages in one pass: the stage with half span h and the next one. For each block of 4h
// points and each n < h, the four points n, n+h, n+2h, n+3h meet only each other in these two
// stages. Needs h >= L.
template <int L>
[[gnu::always_inline]] inline void twoStages(const Arrays& a, int half) {
  using V = Lanes<L>;
  const double* firstRe = a.twiddleRe + half;
  const double* firstIm = a.twiddleIm + half;
  const double* secondRe = a.twiddleRe + 2 * half;
  const double* secondIm = a.twiddleIm + 2 * half;
  for (int block = 0; block < kPoints; block += 4 * half) {
    double* re = a.re + block;
    float* im = a.im + block;
    for (int n = 0; n < half; n += L) {
      typename V::Points p0 = V::loadPoints(re + n, im + n);
      typename V::Points p1 = V::loadPoints(re + n + half, im + n + half);
      typename V::Points p2 = V::loadPoints(re + n + 2 * half, im + n + 2 * half);
      typename V::Points p3 = V::loadPoints(re + n + 3 * half, im + n + 3 * half);
      const typename V::Twiddle first = V::loadTwiddle(firstRe + n, firstIm + n);
      V::butterfly(p0, p1, first);
      V::butterfly(p2, p3, first);
      V::butterfly(p0, p2, V::loadTwiddle(secondRe + n, secondIm + n));
      V::butterfly(p1, p3, V::loadTwiddle(secondRe + n + half, secondIm + n + half));
      V::storePoints(re + n, im + n, p0);
      V::storePoints(re + n + half, im + n + half, p1);
      V::storePoints(re + n + 2 * half, im + n + 2 * half, p2);
      V::storePoints(re + n + 3 * half, im + n + 3 * half, p3);
    }
  }
}

// Spans 2 and 4 with the load, then pairs of stages from half span 4 up to the last stage
// (half span 8192): 2 + 2*6 = 14 stages. The pair at half span 4 runs four lanes wide.
template <int L>
[[gnu::always_inline]] inline void transform(const Arrays& a) {
  loadFirstTwoStages(a);
  twoStages<4>(a, 4);
  for (int half = 16; half < kPoints; half *= 4) twoStages<L>(a, half);
}

[[gnu::target("avx512f")]] void transformAvx512(const Arrays& a) {
  transform<8>(a);
}

[[gnu::target("avx2")]] void transformAvx2(const Arrays& a) {
  transform<4>(a);
}

void transformBaseline(const Arrays& a) {
  transform<4>(a);
}

}  // namespace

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
  // The twiddles of each stage by the single-precision recurrence, starting at (1, 0).
  for (int half = 1, span = 2; span <= kPoints; half = span, span *= 2) {
    const float theta = static_cast<float>(6.28318530717958 / span);
    float p = static_cast<float>(std::sin(static_cast<double>(theta) / 2.0));
    p = static_cast<float>(2.0 * p * p);
    const float q = static_cast<float>(std::sin(static_cast<double>(theta)));
    float wr = 1.0f;
    float wi = 0.0f;
    for (int n = 0; n < half; ++n) {
      twiddleRe_[half + n] = wr;
      twiddleIm_[half + n] = wi;
      const double wrd = wr;
      const double wid = wi;
      const float t = static_cast<float>(wid * q + wrd * p);
      wi = static_cast<float>(wid - (double{p} * wid - wrd * q));
      wr = static_cast<float>(wrd - t);
    }
  }
  if (__builtin_cpu_supports("avx512f")) {
    kernel_ = Kernel::Avx512;
  } else if (__builtin_cpu_supports("avx2")) {
    kernel_ = Kernel::Avx2;
  } else {
    kernel_ = Kernel::Baseline;
  }
}

bool AudioFFT::ComputeFFT(std::span<const int16_t> input, std::span<double> re) {
  if (input.size() < kPoints || re.size() < kPoints) return false;
  const Arrays arrays = {input.data(), re.data(), imag_, bitReverseTable_, twiddleRe_, twiddleIm_};
  switch (kernel_) {
    case Kernel::Avx512:
      transformAvx512(arrays);
      break;
    case Kernel::Avx2:
      transformAvx2(arrays);
      break;
    case Kernel::Baseline:
      transformBaseline(arrays);
      break;
  }
  return true;
}
