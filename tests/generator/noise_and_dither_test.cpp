#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <vector>

#include "generator/generator.h"
#include "generator/pink_filter.h"
#include "generator/tpdf_dither.h"

namespace {

std::vector<float> renderNoise(Waveform waveform, double dbfs, uint32_t seed, double rate,
                               size_t frames) {
  GeneratorSettings settings;
  settings.waveform = waveform;
  settings.levelDbfs = dbfs;
  settings.seed = seed;
  Generator generator(rate);
  generator.change(settings);
  generator.startAtOnce();
  std::vector<float> out(frames);
  generator.render(out, 1);
  return out;
}

double rmsOf(const std::vector<float>& x, size_t from = 0) {
  double sum = 0;
  for (size_t i = from; i < x.size(); ++i) sum += double(x[i]) * double(x[i]);
  return std::sqrt(sum / double(x.size() - from));
}

TEST(GeneratorNoise, SameSeedSameNoiseOtherSeedOther) {
  for (Waveform waveform : {Waveform::WhiteNoise, Waveform::PinkNoise}) {
    const auto a = renderNoise(waveform, -10, 7, 48000, 4096);
    EXPECT_EQ(a, renderNoise(waveform, -10, 7, 48000, 4096));
    const auto b = renderNoise(waveform, -10, 8, 48000, 4096);
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
    EXPECT_LT(same, 10u);
  }
}

// The noises' level is their rms, 0 dBFS being a full-scale sine's (1 / sqrt 2). Pink noise's
// slowest parts (an octave below 1 Hz holds as much power as any other) need a minute to average
// out to a few per cent.
TEST(GeneratorNoise, RmsIsTheLevel) {
  struct Case {
    Waveform waveform;
    double rate;
    double seconds;
    double tolerance;
  };
  for (const Case& c :
       {Case{Waveform::WhiteNoise, 44100, 5, 0.01}, Case{Waveform::WhiteNoise, 96000, 5, 0.01},
        Case{Waveform::PinkNoise, 44100, 60, 0.05}}) {
    SCOPED_TRACE(static_cast<int>(c.waveform) * 1e6 + c.rate);
    const auto x = renderNoise(c.waveform, -10, 3, c.rate, static_cast<size_t>(c.rate * c.seconds));
    const double wanted = std::pow(10, -10.0 / 20) / std::numbers::sqrt2;
    EXPECT_NEAR(rmsOf(x), wanted, wanted * c.tolerance);
  }
}

// The pink filter's response on the -3.01 dB per octave line from 20 Hz to 20 kHz (or to 0.45 of
// the rate), whatever the rate.
TEST(GeneratorNoise, PinkFilterFallsThreeDbPerOctave) {
  for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0}) {
    SCOPED_TRACE(rate);
    const PinkFilter filter(rate);
    std::vector<double> deviations;
    const double top = std::min(20000.0, 0.45 * rate);
    for (double hertz = 20; hertz <= top; hertz *= std::pow(2, 1.0 / 12)) {
      deviations.push_back(filter.responseDb(hertz) + 10 * std::log10(hertz / 1000));
    }
    const auto [low, high] = std::minmax_element(deviations.begin(), deviations.end());
    EXPECT_LT((*high - *low) / 2, 0.2);  // the goal is +-0.5 dB
  }
}

void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const auto turn = std::polar(1.0, -2 * std::numbers::pi / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k, w *= turn) {
        const auto u = a[i + k];
        const auto v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// The rendered pink noise itself: the same power in every octave band from 63 Hz to 16 kHz
// (Welch's average of Hann-windowed spectra of 8192 points over 40 s), each band's power taken
// per octave of the bins it holds, so that a band's edges falling between bins do not count.
TEST(GeneratorNoise, PinkHasTheSamePowerInEveryOctave) {
  constexpr double kRate = 48000;
  constexpr size_t kPoints = 8192;
  const auto x = renderNoise(Waveform::PinkNoise, -20, 5, kRate, static_cast<size_t>(kRate * 40));
  std::vector<double> power(kPoints / 2, 0);
  std::vector<std::complex<double>> block(kPoints);
  for (size_t start = 0; start + kPoints <= x.size(); start += kPoints / 2) {
    for (size_t i = 0; i < kPoints; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / kPoints);
      block[i] = hann * x[start + i];
    }
    fft(block);
    for (size_t bin = 0; bin < power.size(); ++bin) power[bin] += std::norm(block[bin]);
  }
  std::vector<double> bands;
  for (double centre = 62.5; centre < 17000; centre *= 2) {
    const auto from = static_cast<size_t>(centre / std::numbers::sqrt2 / kRate * kPoints);
    const auto to = static_cast<size_t>(centre * std::numbers::sqrt2 / kRate * kPoints);
    const double octaves = std::log2((double(to) - 0.5) / (double(from) - 0.5));
    bands.push_back(10 * std::log10(std::accumulate(&power[from], &power[to], 0.0) / octaves));
  }
  const double mean = std::accumulate(bands.begin(), bands.end(), 0.0) / double(bands.size());
  for (size_t band = 0; band < bands.size(); ++band) {
    EXPECT_NEAR(bands[band], mean, 0.5) << "octave " << 62.5 * std::pow(2, band) << " Hz";
  }
}

// TPDF dither of +-1 step: whatever the signal, on or between the steps, the error is a noise
// of mean 0 and variance step^2 / 4 (rounding's step^2 / 12 and the dither's 2 step^2 / 12).
// Undithered rounding has an error that follows the signal; rectangular dither, a variance that
// does.
TEST(TpdfDither, ErrorIsASteadyNoiseOfAQuarterStepSquared) {
  constexpr int kBits = 16;
  const double step = std::ldexp(1.0, 1 - kBits);
  TpdfDither dither(11);
  for (double offset : {0.0, 0.25, 0.5, 0.75}) {
    SCOPED_TRACE(offset);
    const auto value = static_cast<float>((1000 + offset) * step);
    std::vector<float> samples(200000, value);
    dither.apply(samples, kBits);
    double mean = 0;
    double square = 0;
    for (float sample : samples) {
      const double steps = double(sample) / step;
      ASSERT_EQ(steps, std::round(steps));
      const double error = (double(sample) - double(value)) / step;
      mean += error;
      square += error * error;
    }
    mean /= double(samples.size());
    EXPECT_NEAR(mean, 0, 0.01);
    EXPECT_NEAR(square / double(samples.size()) - mean * mean, 0.25, 0.25 * 0.02);
  }
}

TEST(TpdfDither, ClipsAtFullScale) {
  TpdfDither dither;
  std::vector<float> samples = {1.0f, 2.0f, -1.0f, -3.0f, NAN, INFINITY};
  dither.apply(samples, 16);
  EXPECT_EQ(samples[0], 32767.0f / 32768);
  EXPECT_EQ(samples[1], 32767.0f / 32768);
  EXPECT_GE(samples[2], -1.0f);
  EXPECT_EQ(samples[3], -1.0f);
  EXPECT_LE(std::abs(samples[4]), 1.0f / 32768);
  EXPECT_LE(std::abs(samples[5]), 1.0f / 32768);
}

}  // namespace
