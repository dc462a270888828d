#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "voltmeter/distortion_analyzer.h"
#include "voltmeter/distortion_tone.h"

namespace {

using distortion_tone::Signal;
using distortion_tone::synthesise;

enum class Figure { ThdPercent, ThdDb, ThdnDb };

struct Goal {
  std::string name;
  Signal signal;
  Figure figure;
  double low;
  double high;
};

std::optional<double> figureOf(const DistortionReading& r, Figure f) {
  switch (f) {
    case Figure::ThdPercent:
      return ratioPercent(r.thd);
    case Figure::ThdDb:
      return ratioDb(r.thd);
    case Figure::ThdnDb:
      return ratioDb(r.thdn);
  }
  return std::nullopt;
}

Signal withHarmonic(int order, double dbc) {
  Signal s;
  s.harmonics[0] = {order, dbc};
  return s;
}

Signal withNoise(double snrDb) {
  Signal s;
  s.noiseRms = s.amplitude / std::sqrt(2.0) * std::pow(10.0, -snrDb / 20);
  return s;
}

class DistortionGoals : public ::testing::Test {
 protected:
  std::unique_ptr<DistortionAnalyzer> analyzer = std::make_unique<DistortionAnalyzer>();
};

TEST_F(DistortionGoals, SynthesisedTonesReadWithinTheirGoals) {
  const Goal goals[] = {
      {"2nd at -40 dBc", withHarmonic(2, -40), Figure::ThdPercent, 0.98, 1.02},
      {"2nd at -80 dBc", withHarmonic(2, -80), Figure::ThdDb, -81, -79},
      {"3rd at -60 dBc", withHarmonic(3, -60), Figure::ThdDb, -61, -59},
      {"noise at 60 dB SNR", withNoise(60), Figure::ThdnDb, -60.5, -59.5},
      {"clean 16-bit sine", Signal{}, Figure::ThdnDb, -200, -90},
  };
  for (const Goal& g : goals) {
    const auto samples = synthesise(g.signal);
    const DistortionReading& r = analyzer->analyse(samples, 44100);
    ASSERT_TRUE(r.valid) << g.name;
    const auto value = figureOf(r, g.figure);
    ASSERT_TRUE(value) << g.name;
    EXPECT_GE(*value, g.low) << g.name;
    EXPECT_LE(*value, g.high) << g.name;
    EXPECT_NEAR(r.fundamentalHz, 1000, 0.05) << g.name;
  }
}

// A tone's level reads alike wherever it lies between two bins, and its frequency is found
// well inside a bin (10.77 Hz at 44100 samples/s).
TEST_F(DistortionGoals, FundamentalBetweenBinsReadsItsLevelAndFrequency) {
  for (const double hertz : {1000.0, 1001.9, 1007.7, 440.0, 15000.0}) {
    Signal s;
    s.hertz = hertz;
    const DistortionReading& r = analyzer->analyse(synthesise(s), 44100);
    ASSERT_TRUE(r.valid) << hertz;
    EXPECT_NEAR(r.fundamentalHz, hertz, 0.02) << hertz;
    EXPECT_NEAR(r.fundamentalRms, 16384 / std::sqrt(2.0), 0.5) << hertz;
  }
}

// A harmonic above the band's edge is not distortion the meter counts; with none left below
// it there is no THD at all, but THD+N still reads.
TEST_F(DistortionGoals, HarmonicsCountOnlyBelowTheBandsEdge) {
  Signal s = withHarmonic(2, -40);
  s.hertz = 12000;  // the 2nd lies at 24 kHz, above half the rate
  const DistortionReading& r = analyzer->analyse(synthesise(s), 44100);
  ASSERT_TRUE(r.valid);
  EXPECT_FALSE(r.thd);
  ASSERT_TRUE(r.thdn);
  EXPECT_LT(*ratioDb(r.thdn), -85);  // the alias at 20.1 kHz lies outside 20 Hz - 20 kHz
}

// In LF mode the band ends at 5512 Hz: the 2nd of 2 kHz counts, the 3rd does not.
TEST_F(DistortionGoals, LowRateBandEndsAtHalfTheRate) {
  Signal s;
  s.hertz = 2000;
  s.rate = 11025;
  s.harmonics = {distortion_tone::Harmonic{2, -40}, distortion_tone::Harmonic{3, -40}};
  const DistortionReading& r = analyzer->analyse(synthesise(s), 11025);
  ASSERT_TRUE(r.valid);
  EXPECT_NEAR(*ratioPercent(r.thd), 1.0, 0.02);
}

// The fundamental is the lowest strong tone of which the strongest is a harmonic, even where
// that harmonic is the stronger; a weak tone below the strongest (hum) is not one.
TEST_F(DistortionGoals, FundamentalIsTheLowestStrongToneOfTheHarmonics) {
  struct Case {
    const char* name;
    Signal signal;
    double fundamentalHz;
    double thdDb;
  };
  Signal weakFundamental = withHarmonic(2, +6);
  weakFundamental.amplitude = 8192;
  const Signal withThird = withHarmonic(3, -50);
  const Case cases[] = {
      {"2nd 6 dB above the fundamental", weakFundamental, 1000, 6},
      {"a tone with its 3rd", withThird, 1000, -50},
  };
  for (const Case& c : cases) {
    const DistortionReading& r = analyzer->analyse(synthesise(c.signal), 44100);
    ASSERT_TRUE(r.valid) << c.name;
    EXPECT_NEAR(r.fundamentalHz, c.fundamentalHz, 0.05) << c.name;
    ASSERT_TRUE(ratioDb(r.thd)) << c.name;
    EXPECT_NEAR(*ratioDb(r.thd), c.thdDb, 0.1) << c.name;
  }
  // A strong tone 20 dB or more below the strongest is no fundamental of it.
  std::vector<float> frames(DistortionAnalyzer::kShortestPoints);
  const auto tone = synthesise(Signal{});
  Signal low;
  low.hertz = 250;
  low.amplitude = 16384 * 0.05;  // -26 dB
  const auto below = synthesise(low);
  for (std::size_t n = 0; n < frames.size(); ++n) frames[n] = tone[n] + below[n];
  const DistortionReading& r = analyzer->analyse(frames, 44100);
  ASSERT_TRUE(r.valid);
  EXPECT_NEAR(r.fundamentalHz, 1000, 0.05);
}

// Where the path has not changed (a 16-bit buffer of a tone from 689 Hz up, 4096 frames), the
// meter reads what the 16-bit meter read: the fundamental exactly, the residual to its last
// rounding, a billionth (the old sum, the whole less the fundamental, rounded the residual).
TEST_F(DistortionGoals, SixteenBitBufferReadsAsBefore) {
  Signal s = withHarmonic(2, -60);
  s.hertz = 1001.9;
  s.noiseRms = 3;
  const DistortionReading& r = analyzer->analyse(synthesise(s), 44100);
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(analyzer->points(), 4096);
  EXPECT_EQ(r.fundamentalHz, 1001.9001185731995);
  EXPECT_EQ(r.fundamentalRms, 11585.312263053984);
  EXPECT_NEAR(*r.thdn, 0.0010239074189812574, 1e-11);
  EXPECT_NEAR(*r.sinadDb, 59.794790757068448, 1e-7);
  // THD now has the noise in the harmonic's bins taken off: a little below the 16-bit
  // meter's 0.00099638, which held it.
  ASSERT_TRUE(r.thd);
  EXPECT_NEAR(*r.thd, 0.001, 0.00002);
}

// No fundamental that stands out: nothing is read, and nothing is divided by zero.
TEST_F(DistortionGoals, SilenceAndNoiseAloneGiveNoReading) {
  Signal silence;
  silence.amplitude = 0;
  Signal noise = silence;
  noise.noiseRms = 3000;
  Signal lsbNoise = silence;
  lsbNoise.noiseRms = 0.6;
  for (const Signal& s : {silence, noise, lsbNoise}) {
    const DistortionReading& r = analyzer->analyse(synthesise(s), 44100);
    EXPECT_FALSE(r.valid) << s.noiseRms;
    EXPECT_FALSE(ratioDb(r.thd) || ratioDb(r.thdn) || r.sinadDb) << s.noiseRms;
  }
}

TEST_F(DistortionGoals, ClippedFullScaleSineReadsItsOddHarmonics) {
  Signal s;
  s.amplitude = 40000;  // clipped at 32767
  const DistortionReading& r = analyzer->analyse(synthesise(s), 44100);
  ASSERT_TRUE(r.valid);
  EXPECT_GT(*ratioPercent(r.thd), 3.0);
  EXPECT_NEAR(*r.sinadDb, -*ratioDb(r.thdn), 0.5);
}

TEST(DistortionReadingOfSpectrum, MalformedSpectraGiveNoReading) {
  const std::array<double, 3> tiny{1, 1, 1};
  const std::array<double, 9> flat{};
  for (const PowerSpectrum& s : {PowerSpectrum{tiny, 10, 2}, PowerSpectrum{flat, 0, 2},
                                 PowerSpectrum{flat, 10, 0}, PowerSpectrum{flat, 10, 2}}) {
    EXPECT_FALSE(readDistortion(s).valid);
  }
}

}  // namespace
