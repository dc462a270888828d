#include "meters/noise_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "core/frame_ring.h"
#include "meters/weighting_468.h"
#include "voltmeter/a_weighting.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

double db(double powerGain) {
  return 10 * std::log10(powerGain);
}

// The meter fed 4096 frames at a time, as the instrument feeds it.
NoiseReading measure(const std::vector<float>& frames, double rate) {
  FrameRing ring(static_cast<std::size_t>(11 * rate));
  ring.setSampleRate(static_cast<uint32_t>(rate));
  NoiseMeter meter;
  for (std::size_t at = 0; at < frames.size(); at += 4096) {
    const std::size_t count = std::min<std::size_t>(4096, frames.size() - at);
    ring.push(std::span<const float>(frames.data() + at, count));
    meter.update(ring);
  }
  return meter.read();
}

// The integral of f over [a, b] by Simpson's rule on steps of about 0.25 Hz.
double integral(const std::function<double(double)>& f, double a, double b) {
  const int steps = 2 * static_cast<int>(std::ceil((b - a) / 0.5));
  const double h = (b - a) / steps;
  double sum = f(a) + f(b);
  for (int i = 1; i < steps; ++i) sum += (i % 2 == 1 ? 4 : 2) * f(a + i * h);
  return sum * h / 3;
}

// The exact reading of noise whose one-sided power density is `density` (mean square per hertz)
// through a weighting's power gain `gain`, band-limited to lowest .. 20 kHz, in dBFS.
double expectedDbfs(const std::function<double(double)>& density,
                    const std::function<double(double)>& gain, double lowest) {
  const double meanSquare = integral([&](double f) { return density(f) * gain(f); }, lowest, 20000);
  return 10 * std::log10(meanSquare / 0.5);
}

TEST(NoiseWeightings, ACurveMeetsTheSoundLevelMeterTable) {
  // The table's bands (exact frequency 1000 * 10^(n / 10) Hz) and their nominal A-weighting,
  // given to 0.1 dB.
  const std::pair<int, double> table[] = {
      {-20, -70.4}, {-17, -50.5}, {-15, -39.4}, {-12, -26.2}, {-10, -19.1}, {-7, -10.9},
      {-3, -3.2},   {0, 0.0},     {3, 1.2},     {6, 1.0},     {8, -0.1},    {9, -1.1},
      {10, -2.5},   {11, -4.3},   {12, -6.6},   {13, -9.3},
  };
  for (const auto& [band, nominal] : table) {
    const double hertz = 1000 * std::pow(10.0, band / 10.0);
    SCOPED_TRACE(hertz);
    EXPECT_NEAR(db(aWeightingPowerGain(hertz)), nominal, 0.051);
  }
}

TEST(NoiseWeightings, Itu468CurveMeetsItsTable) {
  for (const Itu468Point& p : kItu468Table) {
    SCOPED_TRACE(p.hertz);
    EXPECT_NEAR(db(itu468PowerGain(p.hertz)), p.db, 0.1);
  }
}

TEST(NoiseMeter, SinesReadTheirLevelThroughEachWeighting) {
  struct Case {
    double rate, hertz, amplitude;
  };
  for (const Case c : {Case{48000, 1000, 1.0}, Case{44100, 6300, 0.1}, Case{96000, 100, 0.01},
                       Case{48000, 15000, 0.5}}) {
    SCOPED_TRACE(testing::Message() << c.hertz << " Hz at " << c.rate);
    std::vector<float> frames(static_cast<std::size_t>(3 * c.rate));
    for (std::size_t n = 0; n < frames.size(); ++n) {
      frames[n] = static_cast<float>(c.amplitude * std::sin(kTwoPi * c.hertz * n / c.rate));
    }
    const NoiseReading r = measure(frames, c.rate);
    ASSERT_TRUE(r.present) << r.problem;
    const double level = 20 * std::log10(c.amplitude);
    EXPECT_NEAR(r.of(NoiseWeighting::Unweighted), level, 0.01);
    EXPECT_NEAR(r.of(NoiseWeighting::A), level + db(aWeightingPowerGain(c.hertz)), 0.01);
    EXPECT_NEAR(r.of(NoiseWeighting::Itu468), level + db(itu468PowerGain(c.hertz)), 0.01);
  }
}

// White noise, and white noise through a one-pole low-pass y[n] = x[n] + a y[n-1] whose power
// response 1 / (1 - 2a cos w + a^2) is known exactly: each reading within 0.1 dB of the
// integral of the density through the weighting.
TEST(NoiseMeter, NoiseOfKnownSpectrumReadsTheWeightingsExactFigure) {
  struct Case {
    double rate, sigma, pole;
  };
  for (const Case c : {Case{48000, 0.01, 0}, Case{44100, 0.001, 0.9}, Case{96000, 0.03, -0.5}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " pole " << c.pole);
    std::mt19937 random(11);
    std::normal_distribution<double> gauss(0, c.sigma);
    std::vector<float> frames(static_cast<std::size_t>(10 * c.rate));
    double y = 0;
    for (float& s : frames) {
      y = gauss(random) + c.pole * y;
      s = static_cast<float>(y);
    }
    const auto density = [&](double f) {
      const double w = kTwoPi * f / c.rate;
      return 2 * c.sigma * c.sigma / c.rate / (1 - 2 * c.pole * std::cos(w) + c.pole * c.pole);
    };
    const NoiseReading r = measure(frames, c.rate);
    ASSERT_TRUE(r.present) << r.problem;
    EXPECT_NEAR(r.of(NoiseWeighting::Unweighted),
                expectedDbfs(
                    density, [](double) { return 1.0; }, 20),
                0.1);
    EXPECT_NEAR(r.of(NoiseWeighting::A), expectedDbfs(density, aWeightingPowerGain, 0), 0.1);
    EXPECT_NEAR(r.of(NoiseWeighting::Itu468), expectedDbfs(density, itu468PowerGain, 0), 0.1);
    EXPECT_NEAR(r.seconds, 10, 0.7);
  }
}

TEST(NoiseMeter, NoReadingWithoutSound) {
  NoiseMeter meter;
  EXPECT_EQ(meter.read().problem, "no input");
  FrameRing ring(48000 * 2);
  ring.setSampleRate(48000);
  ring.push(std::vector<float>(10000, 0.25f));
  meter.update(ring);
  EXPECT_EQ(meter.read().problem, "too little sound yet");
  ring.push(std::vector<float>(60000, 0.25f));
  meter.update(ring);
  // A constant alone (the sound card's offset) is taken off: nothing is left.
  EXPECT_EQ(meter.read().problem, "the input holds no sound");
  ring.markGap();
  ring.push(std::vector<float>(1000, 0.1f));
  meter.update(ring);
  EXPECT_EQ(meter.read().problem, "too little sound yet");
}

TEST(NoiseMeter, SignalToNoiseAgainstAReference) {
  EXPECT_DOUBLE_EQ(signalToNoiseDb(-96.3), 96.3);
  EXPECT_DOUBLE_EQ(signalToNoiseDb(-90, -10), 80);
}

}  // namespace
