#include "meters/flutter_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "core/frame_ring.h"
#include "meters/flutter_test_tone.h"
#include "meters/flutter_weighting.h"

namespace {

// The meter fed as the instrument feeds it: a buffer of 4096 frames at a time.
FlutterReading measure(const std::vector<float>& frames, double rate, double tone = 3150,
                       FlutterMeter* meter = nullptr) {
  FrameRing ring(static_cast<std::size_t>(11 * rate));
  ring.setSampleRate(static_cast<uint32_t>(rate));
  static FlutterMeter shared;
  FlutterMeter& m = meter != nullptr ? *meter : shared;
  m.restart();
  m.setToneHertz(tone);
  for (std::size_t at = 0; at < frames.size(); at += 4096) {
    const std::size_t count = std::min<std::size_t>(4096, frames.size() - at);
    ring.push(std::span<const float>(frames.data() + at, count));
    m.update(ring);
  }
  return m.read();
}

TEST(FlutterWeighting, CurveFollowsTheTableWellInsideItsTolerance) {
  for (const FlutterWeightingPoint& p : kFlutterWeightingTable) {
    SCOPED_TRACE(p.hertz);
    EXPECT_NEAR(flutterWeightingDb(p.hertz), p.db, std::min(0.5, p.toleranceDb + 0.01));
  }
}

TEST(FlutterWeighting, FilterAtTheTrackRatesMatchesTheCurve) {
  for (const double inputRate : {8000.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
    const double rate = FlutterMeter::trackRate(inputRate);
    const auto sections = flutterWeightingFilter(rate);
    for (const double hertz : {0.2, 0.5, 1.0, 4.0, 10.0, 50.0, 100.0, 200.0}) {
      SCOPED_TRACE(testing::Message() << inputRate << " " << hertz);
      const double db = 20 * std::log10(std::abs(cascadeResponse(sections, hertz, rate)));
      // The bilinear transform's warping costs 0.07 dB at 200 Hz.
      EXPECT_NEAR(db, flutterWeightingDb(hertz), 0.1);
    }
  }
}

// Sinusoidal speed variations: the unweighted peak reads the depth, the weighted peak the depth
// times the curve's gain at the rate, the weighted RMS that over the square root of two.
TEST(FlutterMeter, ReadsSinusoidalFlutterAtEveryRate) {
  struct Case {
    double tone, rate, depthPercent, modulationHertz;
  };
  const Case cases[] = {
      {3150, 48000, 0.100, 4},   {3150, 44100, 0.100, 0.5},  {3150, 44100, 0.050, 200},
      {3150, 48000, 0.300, 1.3}, {3150, 96000, 0.020, 17},   {3000, 48000, 0.100, 63},
      {1000, 8000, 0.500, 6.3},  {9500, 192000, 0.080, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tone << " Hz at " << c.rate << ", " << c.depthPercent
                                    << " % at " << c.modulationHertz << " Hz");
    FmTone tone{.hertz = c.tone,
                .rate = c.rate,
                .depth = c.depthPercent / 100,
                .modulationHertz = c.modulationHertz};
    const FlutterReading r = measure(tone.frames(), c.rate, c.tone);
    ASSERT_TRUE(r.present) << r.problem;
    const double weighted = c.depthPercent * std::abs(flutterWeighting(c.modulationHertz));
    EXPECT_NEAR(r.unweightedPeakPercent, c.depthPercent, 0.01 * c.depthPercent);
    EXPECT_NEAR(r.weightedPeakPercent, weighted, 0.015 * weighted);
    EXPECT_NEAR(r.weightedRmsPercent, weighted / std::sqrt(2.0), 0.015 * weighted);
    // The mean over the track's 8 s holds up to depth / (pi * periods) of a partial period.
    const double periods = c.modulationHertz * 7.9;
    EXPECT_NEAR(r.speedErrorPercent, 0, c.depthPercent / (std::numbers::pi * periods) + 1e-4);
    EXPECT_GE(r.spanSeconds, 5.0);
  }
}

TEST(FlutterMeter, OwnFloorOnACleanSixteenBitToneIsFarBelowAThousandthOfAPercent) {
  FmTone tone{.amplitude = 0.9, .sixteenBits = true};
  const FlutterReading r = measure(tone.frames(), tone.rate);
  ASSERT_TRUE(r.present) << r.problem;
  EXPECT_LT(r.weightedPeakPercent, 0.0001);
  EXPECT_LT(r.unweightedPeakPercent, 0.0005);
}

TEST(FlutterMeter, SpeedErrorMeanFrequencyAndDrift) {
  struct Case {
    double speedError, drift;
  };
  for (const Case c : {Case{0.015, 0}, Case{-0.032, 0}, Case{0.0, 0.0005}}) {
    SCOPED_TRACE(testing::Message() << c.speedError << " " << c.drift);
    FmTone tone{.speedError = c.speedError, .driftPerSecond = c.drift};
    const FlutterReading r = measure(tone.frames(), tone.rate);
    ASSERT_TRUE(r.present) << r.problem;
    // The track holds the newest 10 s (all 8 s here): its mean speed is that at 4 s.
    const double mean = 3150 * (1 + c.speedError + c.drift * tone.seconds / 2);
    EXPECT_NEAR(r.meanHertz, mean, 0.002);
    EXPECT_NEAR(r.speedErrorPercent, 100 * (mean / 3150 - 1), 1e-4);
    EXPECT_NEAR(r.driftPercent, 100 * c.drift * tone.seconds * 3150 / mean, 0.001);
  }
}

TEST(FlutterMeter, SpectrumShowsTheModulationAtItsRate) {
  FmTone tone{.depth = 0.002, .modulationHertz = 12.5};
  FlutterMeter meter;
  ASSERT_TRUE(measure(tone.frames(), tone.rate, 3150, &meter).present);
  const FlutterSpectrum& s = meter.spectrum();
  ASSERT_FALSE(s.peakPercent.empty());
  EXPECT_NEAR(s.firstHertz, 0.5, s.binHz);
  const auto peak = std::max_element(s.peakPercent.begin(), s.peakPercent.end());
  const double peakHertz =
      s.firstHertz + s.binHz * static_cast<double>(peak - s.peakPercent.begin());
  EXPECT_NEAR(peakHertz, 12.5, s.binHz);
  // Hann's scalloping between bins is at most 1.42 dB.
  EXPECT_GT(*peak, 0.2 * 0.84);
  EXPECT_LT(*peak, 0.2 * 1.001);
}

TEST(FlutterMeter, NoReadingWithoutTheTestTone) {
  struct Case {
    const char* what;
    std::vector<float> frames;
    std::string_view problem;
  };
  std::vector<float> noise(8 * 48000);
  std::mt19937 random(3);
  std::normal_distribution<float> gauss(0, 0.1f);
  for (float& x : noise) x = gauss(random);
  const Case cases[] = {
      {"silence", std::vector<float>(8 * 48000, 0.0f), "no tone near the test tone"},
      {"noise", noise, "no tone near the test tone"},
      {"a tone of 5 kHz", FmTone{.hertz = 5000}.frames(), "no tone near the test tone"},
      {"a tone 12 % fast", FmTone{.speedError = 0.12}.frames(),
       "the tone is far from the test tone"},
      {"2 s of tone", FmTone{.seconds = 2}.frames(), "too little of the tone yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FlutterReading r = measure(c.frames, 48000);
    EXPECT_FALSE(r.present);
    EXPECT_EQ(r.problem, c.problem);
  }
}

// A dropout of 5 ms (a tape's splice, a sound server's underrun) would ring through the
// weighting for seconds: the reading rests on the tone after it, or is none while that is short.
TEST(FlutterMeter, ReadsOnlyWhatFollowsADropout) {
  std::vector<float> frames = FmTone{.depth = 0.001}.frames();
  const auto silence = [&frames](double at) {
    std::fill_n(frames.begin() + static_cast<std::ptrdiff_t>(at * 48000), 240, 0.0f);
  };
  silence(2.5);
  FlutterReading r = measure(frames, 48000);
  ASSERT_TRUE(r.present) << r.problem;
  EXPECT_NEAR(r.weightedPeakPercent, 0.1, 0.002);
  EXPECT_NEAR(r.speedErrorPercent, 0, 0.001);
  EXPECT_LT(r.spanSeconds, 3.6);
  silence(6.5);
  r = measure(frames, 48000);
  EXPECT_FALSE(r.present);
  EXPECT_EQ(r.problem, "the tone dropped out");
}

TEST(FlutterMeter, AGapOfTheRingStartsTheTrackAgain) {
  const std::vector<float> frames = FmTone{}.frames();
  FrameRing ring(11 * 48000);
  ring.setSampleRate(48000);
  FlutterMeter meter;
  ring.push(frames);
  meter.update(ring);
  ASSERT_TRUE(meter.read().present);
  ring.markGap();
  ring.push(std::span<const float>(frames.data(), 48000));
  meter.update(ring);
  EXPECT_EQ(meter.read().problem, "too little of the tone yet");
}

}  // namespace
