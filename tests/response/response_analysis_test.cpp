// The response read from a recording of the sweep through devices made here, against their
// exact responses: a filter chain with a delay, the same with a recording clock running fast, a
// polynomial's harmonics, and a reference channel that takes the card's part out.

#include "response/response_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "response/sweep_design.h"
#include "support/response_device.h"

namespace {

using namespace response_device;

constexpr double kSweepSeconds = 6;
constexpr double kLevelDbfs = -6;

SweepDesign design(double rate) {
  std::string error;
  const auto d = makeSweepDesign(20, 20000, kSweepSeconds, kLevelDbfs, rate, error);
  EXPECT_TRUE(d) << error;
  return *d;
}

std::vector<double> stimulus(const SweepDesign& d) {
  std::vector<double> x(static_cast<std::size_t>(d.totalFrames()));
  fillSweep(d, x);
  return x;
}

// The recording with some room after it, as a recording made by hand has.
std::vector<double> padded(std::vector<double> x) {
  x.resize(x.size() + 4000, 0.0);
  return x;
}

double phaseError(double measuredDeg, std::complex<double> exact) {
  return std::remainder(measuredDeg - std::arg(exact) * 180 / std::numbers::pi, 360.0);
}

ResponseTable analysed(const SweepDesign& d, const std::vector<double>& measured,
                       const std::vector<double>& reference = {}) {
  std::string error;
  const auto table = analyseResponse(d, measured, reference, ResponseSettings{}, error);
  EXPECT_TRUE(table) << error;
  return table.value_or(ResponseTable{});
}

struct ChainCase {
  double rate;
  std::size_t delay;
  double clockPpm;
  double topHz;     // compared up to here
  double phaseDeg;  // allowed phase error
  double lowPassHz = 12000;
};

// The case as the test's name shows it.
void PrintTo(const ChainCase& c, std::ostream* out) {
  *out << c.rate << " Hz, delay " << c.delay << ", clock " << c.clockPpm << " ppm, low-pass "
       << c.lowPassHz << " Hz";
}

class ThroughChain : public testing::TestWithParam<ChainCase> {};

TEST_P(ThroughChain, MagnitudePhaseLatencyAndClockMatchTheChain) {
  const ChainCase c = GetParam();
  const SweepDesign d = design(c.rate);
  const auto filters = chain(c.rate, c.lowPassHz);
  auto recording = padded(through(filters, stimulus(d), c.delay));
  if (c.clockPpm != 0) recording = fastClock(recording, c.clockPpm * 1e-6);
  const ResponseTable table = analysed(d, recording);

  EXPECT_NEAR(table.clockOffsetPpm, c.clockPpm, 0.5);
  EXPECT_NEAR(table.latencySeconds * c.rate, static_cast<double>(c.delay), 0.2);
  ASSERT_GT(table.rows.size(), 200u);
  double worstDb = 0, worstDeg = 0;
  for (const ResponseRow& row : table.rows) {
    if (row.frequencyHz > c.topHz) break;
    const auto exact = chainAt(filters, row.frequencyHz, c.rate);
    worstDb = std::max(worstDb, std::abs(row.magnitudeDb - 20 * std::log10(std::abs(exact))));
    worstDeg = std::max(worstDeg, std::abs(phaseError(row.phaseDeg, exact)));
  }
  EXPECT_LT(worstDb, 0.05);
  EXPECT_LT(worstDeg, c.phaseDeg);
}

INSTANTIATE_TEST_SUITE_P(RatesDelaysClocks, ThroughChain,
                         testing::Values(ChainCase{44100, 317, 0, 20000, 0.5},
                                         ChainCase{48000, 450, 0, 20000, 0.5},
                                         ChainCase{48000, 300, 40, 16000, 2},
                                         ChainCase{44100, 200, -25, 16000, 2},
                                         // A recording that starts long before the sweep,
                                         // and a device that is deep down above the band.
                                         ChainCase{44100, 30011, 0, 20000, 0.5},
                                         ChainCase{48000, 250, 45, 16000, 2, 4000}));

TEST(ResponseAnalysis, PolynomialHarmonicsAreReadAcrossTheBand) {
  const SweepDesign d = design(48000);
  const double a = d.amplitude();
  // Second harmonic at -60 dBc, third at -70 dBc for a sine of the sweep's amplitude.
  const double a2 = 2 * std::pow(10, -60.0 / 20) / a;
  const double a3 = 4 * std::pow(10, -70.0 / 20) / (a * a);
  const ResponseTable table = analysed(d, padded(polynomial(stimulus(d), a2, a3)));
  // Near a fifth of the rate the polynomial's third harmonic, folded back from above half the
  // rate, falls on the second: a digital nonlinearity's aliases are not the device's.
  const double unfolded = 0.18 * d.sampleRate;
  int read2 = 0, read3 = 0;
  for (const ResponseRow& row : table.rows) {
    const double f = row.frequencyHz;
    if (2 * f > d.bandHigh) {
      EXPECT_TRUE(std::isnan(row.harmonicDbc[0])) << "no second harmonic above the band";
      EXPECT_TRUE(std::isnan(row.thdDb));
      continue;
    }
    if (f > unfolded) continue;
    ++read2;
    EXPECT_NEAR(row.harmonicDbc[0], -60, 1) << f;
    const bool third = 3 * f <= d.bandHigh;
    EXPECT_NEAR(row.thdDb, 10 * std::log10(third ? 1.1e-6 : 1e-6), 1) << f;
    if (third) {
      ++read3;
      EXPECT_NEAR(row.harmonicDbc[1], -70, 1) << f;
    } else {
      EXPECT_TRUE(std::isnan(row.harmonicDbc[1])) << f;
    }
    if (4 * f <= d.bandHigh) {
      EXPECT_LT(row.harmonicDbc[2], -100) << f;
    }
  }
  EXPECT_GT(read2, 180);
  EXPECT_GT(read3, 130);
}

TEST(ResponseAnalysis, ReferenceChannelTakesTheCardOut) {
  const SweepDesign d = design(48000);
  const auto filters = chain(48000);
  // The card: a delay of 180 samples, a clock 30 ppm fast and a 15 kHz low-pass, on both inputs.
  const std::vector<Biquad> card = {Biquad::lowPass(15000, 0.6, 48000)};
  const auto wire = through(card, stimulus(d), 180);
  auto device = through(filters, wire, 260);
  auto left = fastClock(padded(wire), 30e-6);
  auto right = fastClock(padded(device), 30e-6);
  right.resize(left.size());
  const ResponseTable table = analysed(d, right, left);
  EXPECT_NEAR(table.clockOffsetPpm, 30, 0.5);
  EXPECT_NEAR(table.latencySeconds * 48000, 260, 0.2);
  for (const ResponseRow& row : table.rows) {
    if (row.frequencyHz > 16000) break;
    const auto exact = chainAt(filters, row.frequencyHz, 48000);
    EXPECT_NEAR(row.magnitudeDb, 20 * std::log10(std::abs(exact)), 0.05) << row.frequencyHz;
    EXPECT_NEAR(phaseError(row.phaseDeg, exact), 0, 0.5) << row.frequencyHz;
  }
}

TEST(ResponseAnalysis, SmoothingAveragesOverAFractionOfAnOctave) {
  const SweepDesign d = design(44100);
  const auto filters = chain(44100);
  std::string error;
  const auto table = analyseResponse(d, padded(through(filters, stimulus(d), 100)), {},
                                     ResponseSettings{24, 3}, error);
  ASSERT_TRUE(table) << error;
  // At the peak the third-octave mean power lies below the peak's, far from it nearly on it.
  for (const ResponseRow& row : table->rows) {
    const double exact = 20 * std::log10(std::abs(chainAt(filters, row.frequencyHz, 44100)));
    if (std::abs(row.frequencyHz - 1000) < 1) {
      EXPECT_LT(row.magnitudeDb, exact - 0.1);
      EXPECT_GT(row.magnitudeDb, exact - 1.5);
    }
    if (row.frequencyHz > 3000 && row.frequencyHz < 6000) {
      EXPECT_NEAR(row.magnitudeDb, exact, 0.2);
    }
  }
}

TEST(ResponseAnalysis, RefusesShortAndSilentRecordings) {
  const SweepDesign d = design(48000);
  const auto x = stimulus(d);
  struct Case {
    std::vector<double> recording;
    std::vector<double> reference;
    std::string error;
  };
  const std::vector<Case> cases = {
      {std::vector<double>(x.begin(), x.end() - d.tailFrames / 2 - 1),
       {},
       "shorter than the stimulus"},
      {std::vector<double>(x.size() + 100, 0.0), {}, "the recording is silent"},
      {padded(x), std::vector<double>(x.size() + 4000, 1e-7), "the reference channel is silent"},
  };
  // Cut short within the silence after the sweep, the recording is still read.
  std::string error;
  EXPECT_TRUE(analyseResponse(d, std::vector<double>(x.begin(), x.end() - d.tailFrames / 2), {},
                              ResponseSettings{}, error))
      << error;
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(analyseResponse(d, c.recording, c.reference, ResponseSettings{}, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
