#include "meters/gain_phase_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// One channel of a test signal: a tone of `rms` (fractions of full scale) and phase, an offset,
// white noise `snrDb` under the tone (0: none; below 0: over it), rounded to `bits` (0: float).
struct Channel {
  double rms = 0.25;
  double phaseDegrees = 0;
  double offset = 0;
  double snrDb = 0;
  double hertz = 0;  // 0: the signal's frequency
};

std::vector<float> channel(const Channel& c, double hertz, double rate, int frames, int bits,
                           unsigned seed) {
  std::mt19937 random(seed);
  const double sigma = c.snrDb != 0 ? c.rms * std::pow(10.0, -c.snrDb / 20) : 0;
  std::normal_distribution<double> noise(0.0, sigma > 0 ? sigma : 1.0);
  const double f = c.hertz > 0 ? c.hertz : hertz;
  const double step = bits > 0 ? std::ldexp(1.0, 1 - bits) : 0;
  std::vector<float> out(static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    // The phase in whole cycles and a fraction, so that long signals keep their precision.
    const double cycles = std::fmod(f * n / rate, 1.0);
    double x = c.rms * std::sqrt(2.0) *
                   std::cos(2 * std::numbers::pi * cycles +
                            c.phaseDegrees * std::numbers::pi / 180 + 0.4) +
               c.offset;
    if (sigma > 0) x += noise(random);
    if (step > 0) x = std::round(x / step) * step;
    out[static_cast<std::size_t>(n)] = static_cast<float>(x);
  }
  return out;
}

struct Case {
  const char* name;
  double hertz;
  double rate;
  double gainDb;
  double phaseDegrees;
  double snrDb;  // each channel's noise under its tone (0: none)
  int bits;
  double gainToleranceDb;
  double phaseToleranceDegrees;
};

// Clean tones within 0.001 dB and 0.005 degrees; at 40 dB SNR within 0.01 dB and 0.05 degrees;
// across 20 Hz .. 20 kHz, at a whole and a broken number of periods per block.
const Case kCases[] = {
    {"20 Hz clean", 20, 48000, -3.0, 30, 0, 24, 0.001, 0.005},
    {"1 kHz clean, 16 bits", 1000, 44100, 0.5, -12.5, 0, 16, 0.001, 0.005},
    {"997 Hz clean, right lags", 997, 48000, -20, -90, 0, 24, 0.001, 0.005},
    {"20 kHz clean, right leads", 20000, 44100, 6, 170, 0, 24, 0.001, 0.005},
    {"20 Hz at 40 dB", 20, 48000, 1.25, 45, 40, 24, 0.01, 0.05},
    {"1 kHz at 40 dB", 1000, 48000, -0.3, -179, 40, 24, 0.01, 0.05},
    {"20 kHz at 40 dB", 20000, 48000, 0, 2.5, 40, 24, 0.01, 0.05},
    {"19.3 kHz at 40 dB, 96 kHz", 19300, 96000, -6, 60, 40, 24, 0.01, 0.05},
};

TEST(GainPhaseMeter, ReadsKnownGainAndPhase) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const int frames = static_cast<int>(c.rate);  // one second
    const Channel left{0.3, 0, 0.01, c.snrDb};
    const Channel right{0.3 * std::pow(10.0, c.gainDb / 20), c.phaseDegrees, -0.02, c.snrDb};
    const auto l = channel(left, c.hertz, c.rate, frames, c.bits, 1);
    const auto r = channel(right, c.hertz, c.rate, frames, c.bits, 2);
    // The counter's reading is a little off the true frequency: ratios do not mind.
    const GainPhaseReading g = measureGainPhase(l, r, c.rate, c.hertz * (1 + 2e-7));
    ASSERT_TRUE(g.present()) << gainPhaseProblemText(g.problem);
    EXPECT_NEAR(g.gainDb, c.gainDb, c.gainToleranceDb);
    EXPECT_NEAR(std::remainder(g.phaseDegrees - c.phaseDegrees, 360.0), 0, c.phaseToleranceDegrees);
    EXPECT_NEAR(g.leftRms, left.rms, 2e-4 * left.rms);
    EXPECT_NEAR(g.rightRms, right.rms, 2e-4 * right.rms);
    // The uncertainty stated covers the error of noise (rounding to 16 bits may be alike in
    // every block, and shows no spread) and is no wider than the goal.
    if (c.snrDb > 0) {
      EXPECT_LE(std::abs(g.gainDb - c.gainDb), 4 * g.gainUncertaintyDb);
      EXPECT_LE(std::abs(std::remainder(g.phaseDegrees - c.phaseDegrees, 360.0)),
                4 * g.phaseUncertaintyDegrees);
    }
    EXPECT_LE(g.gainUncertaintyDb, c.gainToleranceDb);
    EXPECT_LE(g.phaseUncertaintyDegrees, c.phaseToleranceDegrees);
    EXPECT_NEAR(g.gainDb, 20 * std::log10(g.rightRms / g.leftRms), 1e-9);
  }
}

// Noise alone sets the uncertainty: the spread of the figures over many noisy signals matches
// the uncertainty each one states.
TEST(GainPhaseMeter, UncertaintyMatchesTheSpread) {
  const double rate = 48000;
  double sumGain = 0;
  double sumGainSquares = 0;
  double sumPhaseSquares = 0;
  double statedGain = 0;
  double statedPhase = 0;
  const int runs = 40;
  for (int run = 0; run < runs; ++run) {
    const auto l = channel({0.2, 0, 0, 30}, 1000, rate, 24000, 0, 10 + run);
    const auto r = channel({0.2, 10, 0, 30}, 1000, rate, 24000, 0, 100 + run);
    const GainPhaseReading g = measureGainPhase(l, r, rate, 1000);
    ASSERT_TRUE(g.present());
    sumGain += g.gainDb;
    sumGainSquares += g.gainDb * g.gainDb;
    sumPhaseSquares += (g.phaseDegrees - 10) * (g.phaseDegrees - 10);
    statedGain += g.gainUncertaintyDb / runs;
    statedPhase += g.phaseUncertaintyDegrees / runs;
  }
  const double gainSpread = std::sqrt(sumGainSquares / runs - sumGain * sumGain / runs / runs);
  const double phaseSpread = std::sqrt(sumPhaseSquares / runs);
  EXPECT_NEAR(statedGain / gainSpread, 1, 0.35);
  EXPECT_NEAR(statedPhase / phaseSpread, 1, 0.35);
}

struct Fault {
  const char* name;
  Channel left;
  Channel right;
  double counterHertz;
  int frames;
  GainPhaseProblem problem;
};

TEST(GainPhaseMeter, SaysWhyThereIsNoReading) {
  const double rate = 48000;
  const Channel tone{0.3};
  const Channel silent{0};
  const Fault faults[] = {
      {"left silent", silent, tone, 1000, 48000, GainPhaseProblem::LeftSilent},
      {"right silent", tone, silent, 1000, 48000, GainPhaseProblem::RightSilent},
      {"both silent", silent, silent, 1000, 48000, GainPhaseProblem::LeftSilent},
      {"another tone on the right",
       tone,
       {0.3, 0, 0, 0, 1500},
       1000,
       48000,
       GainPhaseProblem::TonesDiffer},
      {"a tone 1 Hz apart on the right",
       tone,
       {0.3, 0, 0, 0, 1001},
       1000,
       48000,
       GainPhaseProblem::TonesDiffer},
      {"noise alone on the right",
       tone,
       {1e-6, 0, 0, -60},
       1000,
       48000,
       GainPhaseProblem::TonesDiffer},
      {"no counter reading", tone, tone, 0, 48000, GainPhaseProblem::NoTone},
      {"no counter reading, the right silent", tone, silent, 0, 48000,
       GainPhaseProblem::RightSilent},
      {"a counter reading past half the rate", tone, tone, 30000, 48000, GainPhaseProblem::NoTone},
      {"three blocks", tone, {0.2, 5}, 1000, 3 * 240, GainPhaseProblem::TooFewFrames},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    const auto l = channel(f.left, 1000, rate, f.frames, 24, 1);
    const auto r = channel(f.right, 1000, rate, f.frames, 24, 2);
    const GainPhaseReading g = measureGainPhase(l, r, rate, f.counterHertz);
    EXPECT_EQ(g.problem, f.problem);
    EXPECT_FALSE(g.present());
    EXPECT_FALSE(gainPhaseProblemText(g.problem).empty());
  }
}

// A mono file: both channels hold the same samples. Said so, not read as 0 dB and 0 degrees.
TEST(GainPhaseMeter, MonoIsNotAReading) {
  const auto l = channel({0.3}, 1000, 44100, 44100, 16, 1);
  const GainPhaseReading g = measureGainPhase(l, l, 44100, 1000);
  EXPECT_EQ(g.problem, GainPhaseProblem::Mono);
  // The smallest difference is a reading.
  auto r = l;
  r[100] += std::ldexp(1.0f, -15);
  EXPECT_TRUE(measureGainPhase(l, r, 44100, 1000).present());
}

}  // namespace
