#include "counter/audio_fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// Chooses which compiled form of the transform an AudioFFT runs, so that every form the
// processor can run is checked.
struct AudioFftKernelChoice {
  enum class Form { Baseline, Avx2, Avx512 };

  static bool runsHere(Form form) {
    switch (form) {
      case Form::Avx512:
        return __builtin_cpu_supports("avx512f");
      case Form::Avx2:
        return __builtin_cpu_supports("avx2");
      case Form::Baseline:
        return true;
    }
    return false;
  }

  static std::string name(Form form) {
    switch (form) {
      case Form::Avx512:
        return "Avx512";
      case Form::Avx2:
        return "Avx2";
      case Form::Baseline:
        break;
    }
    return "Baseline";
  }
  friend void PrintTo(Form form, std::ostream* out) { *out << name(form); }

  static void use(AudioFFT& fft, Form form) {
    switch (form) {
      case Form::Avx512:
        fft.kernel_ = AudioFFT::Kernel::Avx512;
        break;
      case Form::Avx2:
        fft.kernel_ = AudioFFT::Kernel::Avx2;
        break;
      case Form::Baseline:
        fft.kernel_ = AudioFFT::Kernel::Baseline;
        break;
    }
  }
};
using Form = AudioFftKernelChoice::Form;

namespace {

constexpr int kPoints = AudioFFT::kPoints;

// The transform in its plain form, the reference for the fast one: a radix-2 loop whose twiddle
// restarts at (1, 0) in every group and advances by the single-precision recurrence; every
// product and sum formed in double precision and rounded only where it is stored.
struct PlainTransform {
  std::vector<double> re = std::vector<double>(kPoints);
  std::vector<float> imag = std::vector<float>(kPoints);

  void run(const std::vector<int16_t>& input) {
    for (int i = 0; i < kPoints; ++i) {
      const int32_t j = AudioFFT::ReverseBits(i, AudioFFT::kBits);
      re[j] = input[i];
      imag[j] = 0.0f;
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
          const float tr = static_cast<float>(wrd * re[k] - double{imag[k]} * wid);
          const float ti = static_cast<float>(double{imag[k]} * wrd + wid * re[k]);
          re[k] = re[j] - tr;
          imag[k] = static_cast<float>(double{imag[j]} - ti);
          re[j] = re[j] + tr;
          imag[j] = static_cast<float>(double{imag[j]} + ti);
          const float t = static_cast<float>(wid * q + wrd * p);
          wi = static_cast<float>(wid - (double{p} * wid - wrd * q));
          wr = static_cast<float>(wrd - t);
        }
      }
    }
  }
};

std::vector<int16_t> samples(int16_t (*at)(int)) {
  std::vector<int16_t> v(kPoints);
  for (int i = 0; i < kPoints; ++i) v[i] = at(i);
  return v;
}

// Samples drawn from the standard generator's raw bits (the same on every platform), from the
// full 16-bit range, or from -3..3.
std::vector<int16_t> noise(uint32_t seed, bool fullScale = true) {
  std::mt19937 random(seed);
  std::vector<int16_t> v(kPoints);
  for (auto& x : v) {
    const uint32_t bits = random();
    x = static_cast<int16_t>(fullScale ? static_cast<int32_t>(bits >> 16) - 32768
                                       : static_cast<int32_t>(bits % 7) - 3);
  }
  return v;
}

// The instrument's input: the first 8160 samples weighted by the rising half of the window,
// the rest zero.
std::vector<int16_t> windowedTone(double hertz, double amplitude) {
  std::vector<int16_t> v(kPoints);
  for (int k = 1; k <= 8160; ++k) {
    const double weight = 0.54 - 0.54 * std::cos(2 * std::numbers::pi * 2 * k / kPoints);
    v[k] = static_cast<int16_t>(
        std::lround(weight * amplitude * std::sin(2 * std::numbers::pi * hertz * k / 44100)));
  }
  return v;
}

struct OracleCase {
  std::string name;
  std::vector<int16_t> input;
};

std::vector<OracleCase> oracleCases() {
  return {
      {"Tone1000Hz", windowedTone(1000, 28000)},
      {"ToneBetweenBins", windowedTone(12345.6, 20000)},
      {"FullScaleNoise", noise(1)},
      // A twiddle product in this transform falls so that rounding it before the sum, as the
      // instrument does, changes a single-precision tr: a fused multiply-add would show here.
      {"FullScaleNoiseSeed583", noise(583)},
      {"QuietNoise", noise(2, false)},
      {"AllHighest", samples([](int) -> int16_t { return 32767; })},
      {"AllLowest", samples([](int) -> int16_t { return -32768; })},
      {"AlternatingExtremes",
       samples([](int i) -> int16_t { return i % 2 == 0 ? int16_t{32767} : int16_t{-32768}; })},
      {"SquareOfExtremes", samples([](int i) -> int16_t {
         return (i / 37) % 2 == 0 ? int16_t{32767} : int16_t{-32768};
       })},
      {"ImpulseAt0", samples([](int i) -> int16_t { return i == 0 ? 1 : 0; })},
      {"ImpulseAt1", samples([](int i) -> int16_t { return i == 1 ? 1 : 0; })},
      {"NegativeImpulseAt16383", samples([](int i) -> int16_t { return i == 16383 ? -32768 : 0; })},
      {"Silence", samples([](int) -> int16_t { return 0; })},
  };
}

// The first bin whose value differs from the reference in any bit, or -1.
template <typename T>
int firstDifferentBin(const T* got, const T* want) {
  for (int m = 0; m < kPoints; ++m) {
    if (std::memcmp(&got[m], &want[m], sizeof(T)) != 0) return m;
  }
  return -1;
}

class AudioFftOracleTest : public testing::TestWithParam<Form> {};

TEST_P(AudioFftOracleTest, EveryBinMatchesThePlainTransformBitForBit) {
  if (!AudioFftKernelChoice::runsHere(GetParam())) GTEST_SKIP() << "not for this processor";
  auto fft = std::make_unique<AudioFFT>();
  fft->InitFFT();
  AudioFftKernelChoice::use(*fft, GetParam());
  PlainTransform plain;
  std::vector<double> re(kPoints);
  // One AudioFFT for every case in turn: nothing may carry over from one transform to the next.
  for (const auto& c : oracleCases()) {
    SCOPED_TRACE(c.name);
    plain.run(c.input);
    ASSERT_TRUE(fft->ComputeFFT(c.input, re));
    const int realBin = firstDifferentBin(re.data(), plain.re.data());
    EXPECT_EQ(realBin, -1) << "re[" << realBin << "] = " << re[std::max(realBin, 0)] << ", plain "
                           << plain.re[std::max(realBin, 0)];
    const int imagBin = firstDifferentBin(fft->FftImag().data(), plain.imag.data());
    EXPECT_EQ(imagBin, -1) << "imag[" << imagBin << "] = " << fft->FftImag()[std::max(imagBin, 0)]
                           << ", plain " << plain.imag[std::max(imagBin, 0)];
  }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, AudioFftOracleTest,
                         testing::Values(Form::Baseline, Form::Avx2, Form::Avx512),
                         [](const testing::TestParamInfo<Form>& info) {
                           return AudioFftKernelChoice::name(info.param);
                         });

TEST(AudioFftTest, ReverseBitsReversesTheLowestBits) {
  struct Case {
    int32_t value;
    int32_t reversed;
  };
  const Case cases[] = {{0, 0},    {1, 8192},      {2, 4096},    {3, 12288},
                        {8192, 1}, {16383, 16383}, {4097, 8194}, {12288, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(AudioFFT::ReverseBits(c.value, 14), c.reversed) << c.value;
  }
  EXPECT_EQ(AudioFFT::ReverseBits(6, 3), 3);
  EXPECT_EQ(AudioFFT::ReverseBits(1, 0), 0);
}

class AudioFftIdentityTest : public testing::Test {
 protected:
  void SetUp() override { fft_->InitFFT(); }

  void transform(const std::vector<int16_t>& input) { ASSERT_TRUE(fft_->ComputeFFT(input, re_)); }

  std::unique_ptr<AudioFFT> fft_ = std::make_unique<AudioFFT>();
  std::vector<double> re_ = std::vector<double>(kPoints);
};

// Every other bin comes out exactly 0: each of its butterflies meets only zeros and equal pairs.
TEST_F(AudioFftIdentityTest, ConstantInputGivesOnlyTheZeroBin) {
  transform(std::vector<int16_t>(kPoints, 1));
  EXPECT_EQ(re_[0], 16384.0);
  EXPECT_EQ(fft_->FftImag()[0], 0.0f);
  for (int m = 1; m < kPoints; ++m) {
    ASSERT_EQ(re_[m], 0.0) << m;
    ASSERT_EQ(fft_->FftImag()[m], 0.0f) << m;
  }
}

TEST_F(AudioFftIdentityTest, ImpulseAtOneGivesAPositiveExponentTurn) {
  std::vector<int16_t> input(kPoints);
  input[1] = 1;
  transform(input);
  for (int m = 0; m < kPoints; ++m) {
    const double angle = 2 * std::numbers::pi * m / kPoints;
    ASSERT_NEAR(re_[m], std::cos(angle), 1e-5) << m;
    ASSERT_NEAR(fft_->FftImag()[m], std::sin(angle), 1e-5) << m;
  }
}

TEST_F(AudioFftIdentityTest, SilenceGivesAllZero) {
  transform(noise(3));  // leave something behind first
  transform(std::vector<int16_t>(kPoints));
  for (int m = 0; m < kPoints; ++m) {
    ASSERT_EQ(re_[m], 0.0) << m;
    ASSERT_EQ(fft_->FftImag()[m], 0.0f) << m;
  }
}

// A direct transform in long double for a handful of bins, independent of the radix-2 loop.
TEST_F(AudioFftIdentityTest, AgreesWithADirectTransform) {
  const std::vector<int16_t> input = noise(4);
  transform(input);
  long double energy = 0;
  for (const int16_t x : input) energy += static_cast<long double>(x) * x;
  const long double scale = std::sqrt(energy);  // the typical size of a bin
  for (const int m : {0, 1, 2, 371, 372, 4096, 8159, 8160, 8192, 12345, 16383}) {
    long double sumRe = 0;
    long double sumIm = 0;
    for (int n = 0; n < kPoints; ++n) {
      const long double angle =
          2 * std::numbers::pi_v<long double> * ((1LL * n * m) % kPoints) / kPoints;
      sumRe += input[n] * std::cos(angle);
      sumIm += input[n] * std::sin(angle);
    }
    EXPECT_LT(std::fabs(re_[m] - sumRe) / scale, 1e-5L) << m;
    EXPECT_LT(std::fabs(fft_->FftImag()[m] - sumIm) / scale, 1e-5L) << m;
  }
}

TEST_F(AudioFftIdentityTest, EntriesFromTheTransformLengthOnAreNeitherReadNorWritten) {
  std::vector<int16_t> input(32801, 1000);
  std::fill(input.begin(), input.begin() + kPoints, int16_t{1});
  std::vector<double> re(32801, -7.5);
  ASSERT_TRUE(fft_->ComputeFFT(input, re));
  EXPECT_EQ(re[0], 16384.0);  // only the ones were read
  EXPECT_TRUE(std::all_of(re.begin() + kPoints, re.end(), [](double x) { return x == -7.5; }));
}

TEST_F(AudioFftIdentityTest, ShortArraysAreRefusedAndNothingIsTouched) {
  const std::vector<int16_t> previous = noise(5, false);
  transform(previous);
  const std::vector<float> imagBefore(fft_->FftImag().begin(), fft_->FftImag().end());

  std::vector<double> re(kPoints, -7.5);
  const std::vector<int16_t> ones(kPoints, 1);
  EXPECT_FALSE(fft_->ComputeFFT(std::span(ones).first(kPoints - 1), re));
  std::vector<double> shortRe(kPoints - 1, -7.5);
  EXPECT_FALSE(fft_->ComputeFFT(ones, shortRe));
  EXPECT_FALSE(fft_->ComputeFFT({}, {}));

  EXPECT_TRUE(std::all_of(re.begin(), re.end(), [](double x) { return x == -7.5; }));
  EXPECT_TRUE(std::all_of(shortRe.begin(), shortRe.end(), [](double x) { return x == -7.5; }));
  EXPECT_TRUE(std::equal(imagBefore.begin(), imagBefore.end(), fft_->FftImag().begin()));
}

}  // namespace
