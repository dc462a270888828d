// The distortion meter against a least-squares fit of the same samples, over depths, rates,
// fundamentals, harmonic recipes and noise; and the cases where there is no number to fit:
// harmonics lost in the noise, the band's edge, readings from one analysis to the next.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "voltmeter/a_weighting.h"
#include "voltmeter/distortion_analyzer.h"
#include "voltmeter/distortion_figures.h"
#include "voltmeter/distortion_tone.h"
#include "voltmeter/distortion_window.h"
#include "voltmeter/tone_fit.h"

namespace {

using distortion_tone::Harmonic;
using distortion_tone::Signal;
using distortion_tone::tone;

// THD and THD+N as the fit finds them: harmonics 2..10 up to 20 kHz, and the fit's residual
// in the band's share of the spectrum (white).
struct Truth {
  double thdDb;
  double thdnDb;
  double fundamentalRms;  // in 16-bit sample units
};

Truth truthOf(const std::vector<float>& frames, const Signal& s) {
  const tone_fit::Fit f = tone_fit::fit(frames, s.hertz, s.rate, kLastHarmonic);
  const double top = std::min(kBandHighHz, s.rate / 2);
  double harmonics = 0;
  for (int h = kFirstHarmonic; h <= kLastHarmonic && h * s.hertz <= top; ++h) {
    harmonics +=
        f.amplitude[static_cast<std::size_t>(h)] * f.amplitude[static_cast<std::size_t>(h)];
  }
  const double fundamental = f.amplitude[1] * f.amplitude[1];
  const double bandShare = (top - kBandLowHz) / (s.rate / 2);
  const double noise = 2 * f.residualPower * bandShare;
  return {10 * std::log10(harmonics / fundamental),
          10 * std::log10((harmonics + noise) / fundamental),
          32768 * f.amplitude[1] / std::sqrt(2.0)};
}

struct Case {
  std::string name;
  Signal signal;
  double thdToleranceDb;
  double thdnToleranceDb;
};

TEST(DistortionAgainstFit, ReadsWhatTheFitFinds) {
  const Case cases[] = {
      {"16-bit 1 kHz, 2nd at -40 dBc", tone(1000, 16, 44100, -6, {{{2, -40}}}, 4096), 0.05, 0.05},
      {"24-bit 1 kHz at -1 dBFS, 2nd at -100 dBc", tone(1000, 24, 44100, -1, {{{2, -100}}}, 4096),
       1, 1},
      {"24-bit 1 kHz at -60 dBFS, 2nd -60 and 3rd -70 dBc",
       tone(1000, 24, 44100, -60, {{{2, -60}, {3, -70}}}, 4096), 1, 1},
      {"24-bit 96 kHz 1 kHz, 2nd -80 3rd -90 5th -95",
       tone(1000, 24, 96000, -3, {{{2, -80}, {3, -90}, {5, -95}}}, 16384), 0.3, 0.5},
      {"float 48 kHz 997 Hz, 3rd at -50 dBc, 60 dB SNR",
       tone(997, 0, 48000, -6, {{{3, -50}}}, 8192, 60), 1, 0.3},
      {"16-bit 150 Hz, 2nd -40 3rd -45 5th -50",
       tone(150, 16, 44100, -6, {{{2, -40}, {3, -45}, {5, -50}}}, 65536), 0.3, 0.3},
      {"16-bit 50 Hz, 2nd -40 3rd -45 5th -50",
       tone(50, 16, 44100, -6, {{{2, -40}, {3, -45}, {5, -50}}}, 131072), 0.3, 0.3},
      {"16-bit 70 Hz at 60 dB SNR, 2nd -40 3rd -45",
       tone(70, 16, 44100, -6, {{{2, -40}, {3, -45}}}, 131072, 60), 0.3, 0.3},
      {"24-bit 30 Hz, 2nd -40 3rd -45 5th -50",
       tone(30, 24, 48000, -6, {{{2, -40}, {3, -45}, {5, -50}}}, 262144), 0.3, 0.3},
      {"24-bit 20 Hz, 2nd -50 3rd -60", tone(20, 24, 44100, -6, {{{2, -50}, {3, -60}}}, 441000),
       0.3, 0.3},
  };
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  for (const Case& c : cases) {
    const std::vector<float> frames = distortion_tone::synthesiseFrames(c.signal);
    const Truth truth = truthOf(frames, c.signal);
    const DistortionReading& r = analyzer->analyse(frames, c.signal.rate);
    ASSERT_TRUE(r.valid) << c.name;
    ASSERT_TRUE(r.thd) << c.name;
    EXPECT_NEAR(*ratioDb(r.thd), truth.thdDb, c.thdToleranceDb) << c.name;
    EXPECT_NEAR(*ratioDb(r.thdn), truth.thdnDb, c.thdnToleranceDb) << c.name;
    EXPECT_NEAR(r.fundamentalHz, c.signal.hertz, 0.01) << c.name;
    EXPECT_NEAR(r.fundamentalRms / truth.fundamentalRms, 1, 0.001) << c.name;
    // Long enough that the lobes of neighbouring harmonics lie apart.
    EXPECT_GE(analyzer->points() * c.signal.hertz / c.signal.rate,
              DistortionAnalyzer::kFewestPeriods)
        << c.name;
  }
}

// A 24-bit file's floor is its own, not 16 bits': its rounding's noise (a step over the root
// of 12) in the band's share of the spectrum, 150 dB under the tone, and not lost in the
// rounding of sums that hold the tone.
TEST(DistortionAgainstFit, CleanTwentyFourBitToneReadsItsOwnFloor) {
  const Signal s = tone(997, 24, 44100, -1, {}, 4096);
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  const DistortionReading& r = analyzer->analyse(distortion_tone::synthesiseFrames(s), s.rate);
  ASSERT_TRUE(r.valid);
  const double step = 1.0 / 256;  // of a 16-bit step
  const double floorDb = 20 * std::log10(step / std::sqrt(12.0) / (s.amplitude / std::sqrt(2.0))) +
                         10 * std::log10((kBandHighHz - kBandLowHz) / (s.rate / 2));
  EXPECT_NEAR(*ratioDb(r.thdn), floorDb, 1);
  EXPECT_LE(*ratioDb(r.thdn), -125);
}

// Wherever a tone lies between bins, the shares of its level the window puts into the bins sum
// to the window's equivalent noise bandwidth.
TEST(DistortionWindow, SharesOfAToneSumToTheNoiseBandwidth) {
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  for (const double offset : {0.0, 0.25, 0.5, 0.77}) {
    double sum = 0;
    for (int k = -12; k <= 12; ++k) sum += windowShare(k - offset);
    EXPECT_NEAR(sum, analyzer->enbwBins(), 1e-4) << offset;
  }
  EXPECT_NEAR(windowShare(0), 1, 1e-9);
  EXPECT_LT(windowShare(7.5), 1e-12);
}

// Harmonics under the noise are no number: THD is a bound that holds the truth and says more
// than the noise's own figure.
TEST(DistortionInNoise, HarmonicsLostInTheNoiseGiveABoundThatHoldsTheTruth) {
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  for (unsigned seed = 1; seed <= 20; ++seed) {
    Signal s = tone(1000, 16, 44100, -6, {{{2, -82}, {3, -85}}}, 4096, 40);
    s.seed = seed;
    const DistortionReading& r = analyzer->analyse(distortion_tone::synthesiseFrames(s), s.rate);
    ASSERT_TRUE(r.valid) << seed;
    EXPECT_FALSE(r.thd) << seed;
    ASSERT_TRUE(r.thdUpperBound) << seed;
    const double truth = 10 * std::log10(std::pow(10, -8.2) + std::pow(10, -8.5));
    EXPECT_GT(*ratioDb(r.thdUpperBound), truth) << seed;
    EXPECT_LT(*ratioDb(r.thdUpperBound), *ratioDb(r.thdn) - 6) << seed;
    const DistortionFigures f = distortionFigures(r, InstrumentState{});
    EXPECT_EQ(distortionFigureText(f, kThdDb), "----") << seed;
    EXPECT_NE(distortionSummaryText(f).find("THD H2-H10   < -"), std::string::npos) << seed;
  }
}

// Averaging the power of many analyses narrows the noise, and a harmonic that one analysis
// cannot tell from it stands out of the average.
TEST(DistortionInNoise, AveragingFindsAHarmonicOneAnalysisCannot) {
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  const DistortionSettings averaged{kLastHarmonic, 64};
  std::optional<double> thd;
  for (unsigned seed = 1; seed <= 80; ++seed) {
    Signal s = tone(1000, 16, 44100, -6, {{{2, -62}}}, 4096, 40);
    s.seed = seed;
    thd = ratioDb(analyzer->analyse(distortion_tone::synthesiseFrames(s), s.rate, averaged).thd);
  }
  EXPECT_EQ(analyzer->spectrum().averages, 64);
  ASSERT_TRUE(thd);
  EXPECT_NEAR(*thd, -62, 1);
}

// A harmonic 10 dB above the noise in a buffer's analysis bandwidth: from one buffer most
// analyses cannot tell it from the noise or read it more than 1 dB off; from 3 s of frames the
// meter takes a longer stretch and reads it within 1 dB, while a clean tone keeps to one
// buffer's length and reading.
TEST(DistortionInNoise, NoiseLimitedHarmonicReadsWithinOneDecibelFromALongerStretch) {
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  const double dbc = -40 + 10 * std::log10(2 * analyzer->enbwBins() / 4096) + 10;
  int buffersWithinOneDb = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    Signal s = tone(1234.5, 16, 44100, -6, {{{3, dbc}}}, 3 * 44100, 40);
    s.seed = seed;
    const std::vector<float> frames = distortion_tone::synthesiseFrames(s);
    const auto held = ratioDb(analyzer->analyse(frames, s.rate).thd);
    ASSERT_TRUE(held) << seed;
    EXPECT_GT(analyzer->points(), 4096) << seed;
    EXPECT_NEAR(*held, dbc, 1) << seed;
    const auto buffer = ratioDb(analyzer->analyse(std::span(frames).last(4096), s.rate).thd);
    if (buffer && std::abs(*buffer - dbc) <= 1) ++buffersWithinOneDb;
  }
  EXPECT_LT(buffersWithinOneDb, 6);

  const Signal clean = tone(1001.9, 16, 44100, -6, {}, 3 * 44100);
  const std::vector<float> frames = distortion_tone::synthesiseFrames(clean);
  const DistortionReading held = analyzer->analyse(frames, clean.rate);
  EXPECT_EQ(analyzer->points(), 4096);
  const DistortionReading& buffer = analyzer->analyse(std::span(frames).last(4096), clean.rate);
  EXPECT_EQ(held.fundamentalRms, buffer.fundamentalRms);
  EXPECT_EQ(held.thdn, buffer.thdn);
  EXPECT_EQ(held.thdUpperBound, buffer.thdUpperBound);
}

// The band's edges are inclusive: a harmonic on 20 kHz counts whole in THD and THD+N.
TEST(DistortionBand, HarmonicOnTheBandsEdgeCounts) {
  const Signal cases[] = {
      tone(10000, 16, 44100, -6, {{{2, -40}}}, 4096),
      tone(20000.0 / 3, 24, 96000, -6, {{{3, -40}}}, 8192),
  };
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  for (const Signal& s : cases) {
    const DistortionReading& r = analyzer->analyse(distortion_tone::synthesiseFrames(s), s.rate);
    ASSERT_TRUE(r.valid) << s.hertz;
    ASSERT_TRUE(r.thd) << s.hertz;
    EXPECT_NEAR(*ratioDb(r.thd), -40, 0.05) << s.hertz;
    EXPECT_NEAR(*ratioDb(r.thdn), -40, 0.1) << s.hertz;
  }
}

// THD over 2..N: a 5th counts by default, not over 2..3.
TEST(DistortionBand, LastHarmonicIsTheOperators) {
  const Signal s = tone(1000, 16, 44100, -6, {{{2, -40}, {5, -40}}}, 4096);
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  const auto frames = distortion_tone::synthesiseFrames(s);
  EXPECT_NEAR(*ratioDb(analyzer->analyse(frames, s.rate).thd), -36.99, 0.05);
  const DistortionReading& r = analyzer->analyse(frames, s.rate, {3, 1});
  EXPECT_NEAR(*ratioDb(r.thd), -40, 0.05);
  EXPECT_EQ(r.harmonicCount, 2);
}

// A low tone reads steadily from one analysis to the next, each on the ring's newest frames.
TEST(DistortionLowFundamental, ReadingsAreSteadyFromCycleToCycle) {
  Signal s = tone(20, 16, 44100, -6, {{{2, -50}, {3, -55}}}, 441000 + 10 * 4096, 60);
  const std::vector<float> frames = distortion_tone::synthesiseFrames(s);
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  double lowest = 0;
  double highest = -200;
  for (int cycle = 0; cycle < 10; ++cycle) {
    const auto newest = std::span(frames).first(441000 + static_cast<std::size_t>(cycle) * 4096);
    const DistortionReading& r = analyzer->analyse(newest, s.rate);
    ASSERT_TRUE(r.valid && r.thd) << cycle;
    EXPECT_NEAR(r.fundamentalHz, 20, 0.01) << cycle;
    lowest = std::min(lowest, *ratioDb(r.thd));
    highest = std::max(highest, *ratioDb(r.thd));
  }
  EXPECT_LE(highest - lowest, 0.5);
}

// The high-resolution reading of a low tone sets the length from the first look (no step through
// a buffer's worth of frames), and the reading is the one the steps reach.
TEST(DistortionLowFundamental, HighResolutionReadingSetsTheLength) {
  const Signal s = tone(20, 24, 96000, -6, {{{2, -40}}}, 960000);
  const std::vector<float> frames = distortion_tone::synthesiseFrames(s);
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  const DistortionReading stepped = analyzer->analyse(frames, s.rate);
  ASSERT_TRUE(stepped.valid);
  DistortionSettings hinted;
  hinted.toneHertz = 20.0003;
  const DistortionReading& r = analyzer->analyse(frames, s.rate, hinted);
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(analyzer->points(), DistortionAnalyzer::wantedPoints(20, s.rate));
  EXPECT_NEAR(r.fundamentalHz, 20, 0.01);
  EXPECT_EQ(r.fundamentalHz, stepped.fundamentalHz);
  EXPECT_EQ(r.thd, stepped.thd);
}

// Too few periods of a low tone to tell its harmonics apart: no reading rather than a wrong one.
TEST(DistortionLowFundamental, TooFewPeriodsGiveNoReading) {
  const Signal s = tone(20, 16, 44100, -6, {{{2, -40}}}, 8192);
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  EXPECT_FALSE(analyzer->analyse(distortion_tone::synthesiseFrames(s), s.rate).valid);
}

// The A-weighting's points, and the residual weighted with it: a 2nd harmonic of 1 kHz lies
// where the curve gives +1.2 dB.
TEST(AWeighting, CurveAndWeightedResidual) {
  const struct {
    double hertz;
    double db;
  } points[] = {{20, -50.5}, {100, -19.1}, {1000, 0}, {2000, 1.2}, {10000, -2.5}, {20000, -9.3}};
  for (const auto& p : points) {
    EXPECT_NEAR(10 * std::log10(aWeightingPowerGain(p.hertz)), p.db, 0.15)
        << p.hertz;  // the table is rounded
  }
  const Signal s = tone(1000, 24, 44100, -6, {{{2, -40}}}, 4096);
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  const DistortionReading& r = analyzer->analyse(distortion_tone::synthesiseFrames(s), s.rate);
  ASSERT_TRUE(r.thdnA && r.sinadADb);
  EXPECT_NEAR(*ratioDb(r.thdnA), -40 + 10 * std::log10(aWeightingPowerGain(2000)), 0.05);
  EXPECT_NEAR(*r.sinadADb, -*ratioDb(r.thdnA), 0.01);
}

}  // namespace
