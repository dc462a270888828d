// The synchronized sweep: its harmonics are the sweep itself shifted in time, its band is swept
// at full level, and its tag brings back the same sweep.

#include "response/sweep_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

TEST(SweepDesign, HarmonicsAreTheSweepShiftedByLTimesLnK) {
  std::string error;
  const auto d = makeSweepDesign(20, 20000, 3, 0, 48000, error);
  ASSERT_TRUE(d) << error;
  EXPECT_NEAR(d->startHz * d->rateSeconds, std::round(d->startHz * d->rateSeconds), 1e-9);
  // sin(k phase(t)) against the sweep at t + L ln k, in the middle where neither fades.
  for (const int k : {2, 3, 5}) {
    const double shift = d->rateSeconds * std::log(k);
    for (const double t : {0.9, 1.3, 1.7}) {
      const double phase =
          2 * std::numbers::pi * d->startHz * d->rateSeconds * std::expm1(t / d->rateSeconds);
      const double later = (t + shift) * d->sampleRate;
      // The sweep's own sample at a whole frame near t + shift, compared at that frame.
      const auto n = static_cast<int64_t>(std::floor(later));
      const double tn = static_cast<double>(n) / d->sampleRate - shift;
      const double phaseN =
          2 * std::numbers::pi * d->startHz * d->rateSeconds * std::expm1(tn / d->rateSeconds);
      EXPECT_NEAR(sweepSample(*d, n), std::sin(k * phaseN), 1e-6) << k << " " << t << phase;
    }
  }
}

TEST(SweepDesign, BandIsSweptAtFullLevelAndStartsSilent) {
  std::string error;
  const auto d = makeSweepDesign(100, 10000, 2, -6, 44100, error);
  ASSERT_TRUE(d) << error;
  EXPECT_LT(d->startHz, d->bandLow);
  EXPECT_GT(d->stopHz, d->bandHigh);
  EXPECT_LE(d->fadeInSeconds, d->secondsAt(d->bandLow));
  EXPECT_GE(d->fadeOutStartSeconds, d->secondsAt(d->bandHigh));
  EXPECT_EQ(sweepSample(*d, 0), 0);
  EXPECT_EQ(sweepSample(*d, d->sweepFrames), 0);
  // Every peak inside the band reaches the level.
  double peak = 0;
  const auto from = static_cast<int64_t>(d->secondsAt(d->bandLow) * d->sampleRate);
  for (int64_t n = from; n < from + 2000; ++n) peak = std::max(peak, std::abs(sweepSample(*d, n)));
  EXPECT_NEAR(peak, d->amplitude(), 1e-3);
}

TEST(SweepDesign, TagBringsBackTheSweepAndOddTextsAreRefused) {
  std::string error;
  const auto d = makeSweepDesign(31.5, 16000, 4.5, -12.5, 96000, error);
  ASSERT_TRUE(d);
  const auto back = sweepFromTag(sweepTag(*d), 96000);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rateSeconds, d->rateSeconds);
  EXPECT_EQ(back->sweepFrames, d->sweepFrames);
  EXPECT_EQ(sweepSample(*back, 12345), sweepSample(*d, 12345));
  for (const char* text :
       {"", "qx7150-measure sweep band=20:20000", "other sweep band=1:2 seconds=1 level=0",
        "qx7150-measure sweep band=20:90000 seconds=5 level=-6"}) {
    EXPECT_FALSE(sweepFromTag(text, 48000)) << text;
  }
}

TEST(SweepDesign, RefusesBandsAndSettingsItCannotSweep) {
  struct Case {
    double low, high, seconds, level, rate;
  };
  for (const Case c : {Case{20, 30, 5, -6, 48000}, Case{20, 23000, 5, -6, 48000},
                       Case{0, 1000, 5, -6, 48000}, Case{20, 20000, 0.1, -6, 48000},
                       Case{20, 20000, 5, 3, 48000}, Case{20, 20000, 5, -6, 4000}}) {
    std::string error;
    EXPECT_FALSE(makeSweepDesign(c.low, c.high, c.seconds, c.level, c.rate, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
