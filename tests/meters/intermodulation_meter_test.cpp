#include "meters/intermodulation_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

struct Line {
  double hertz;
  double amplitude;  // peak, fractions of full scale
};

// The sum of `lines` (each at its own phase), white noise of `noiseRms`, rounded to `bits`
// (0: float).
std::vector<float> signal(const std::vector<Line>& lines, double rate, int frames, int bits,
                          double noiseRms = 0, unsigned seed = 3) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  const double step = bits > 0 ? std::ldexp(1.0, 1 - bits) : 0;
  std::vector<float> out(static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    double x = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const double cycles = std::fmod(lines[i].hertz * n / rate, 1.0);
      x += lines[i].amplitude * std::sin(2 * std::numbers::pi * cycles + 0.9 * i + 0.2);
    }
    if (noiseRms > 0) x += noiseRms * noise(random);
    if (step > 0) x = std::round(x / step) * step;
    out[static_cast<std::size_t>(n)] = static_cast<float>(x);
  }
  return out;
}

double db(double ratio) {
  return 20 * std::log10(ratio);
}

// SMPTE: 60 Hz and 7 kHz at 4:1 with sidebands of known levels (dB under the high tone); each
// order's pair adds in amplitude, the orders in power.
struct SmpteCase {
  const char* name;
  double rate;
  double second[2];       // f2 - f1, f2 + f1, dB under f2 (<= -400: none)
  double third[2];        // f2 - 2 f1, f2 + 2 f1
  double lowHarmonicsDb;  // the low tone's 2nd and 3rd harmonics under it
};

TEST(IntermodulationMeter, SmpteReadsKnownSidebands) {
  const SmpteCase cases[] = {
      {"-40 dB pairs", 48000, {-46, -46}, {-60, -62}, -400},
      {"-60 dB, unequal pair", 44100, {-62, -70}, {-400, -400}, -400},
      {"-80 dB, low tone's harmonics beside", 48000, {-86, -86}, {-95, -95}, -50},
      {"-100 dB", 48000, {-106, -106}, {-400, -400}, -60},
      {"-100 dB at 96 kHz", 96000, {-110, -108}, {-112, -400}, -400},
  };
  const double high = 0.18;
  const double low = 4 * high;
  for (const SmpteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = [&](double dbUnder) { return high * std::pow(10.0, dbUnder / 20); };
    std::vector<Line> lines = {{60, low},
                               {7000, high},
                               {6940, a(c.second[0])},
                               {7060, a(c.second[1])},
                               {6880, a(c.third[0])},
                               {7120, a(c.third[1])},
                               {120, low * std::pow(10.0, c.lowHarmonicsDb / 20)},
                               {180, low * std::pow(10.0, c.lowHarmonicsDb / 20)}};
    const double second = (a(c.second[0]) + a(c.second[1])) / high;
    const double third = (a(c.third[0]) + a(c.third[1])) / high;
    const double expected = std::hypot(second, third);
    const auto frames = signal(lines, c.rate, 1 << 18, 24);
    IntermodulationMeter meter;
    const ImdReading& r = meter.read(frames, c.rate, imdSettings(ImdStandard::Smpte));
    ASSERT_TRUE(r.present()) << imdProblemText(r.problem, imdSettings(ImdStandard::Smpte));
    EXPECT_NEAR(r.db(), db(expected), 0.3);
    EXPECT_NEAR(db(r.secondOrder), db(second), 0.3);
    EXPECT_NEAR(r.percent(), 100 * expected, 100 * expected * 0.035);
    EXPECT_NEAR(r.lowHertz, 60, 0.01);
    EXPECT_NEAR(r.highHertz, 7000, 0.01);
  }
}

// CCIF: 19 and 20 kHz at 1:1 with products of known levels; each referred to the sum of the
// two tones (twice either).
struct CcifCase {
  const char* name;
  double rate;
  double difference;  // f2 - f1, dB under one tone (<= -400: none)
  double below;       // 2 f1 - f2
  double above;       // 2 f2 - f1
};

TEST(IntermodulationMeter, CcifReadsKnownProducts) {
  const CcifCase cases[] = {
      {"2nd order only", 48000, -60, -400, -400},     {"3rd order only", 44100, -400, -70, -70},
      {"both, -80 dB", 48000, -86, -90, -92},         {"-100 dB", 48000, -100, -100, -400},
      {"-100 dB at 96 kHz", 96000, -102, -104, -101},
  };
  const double tone = 0.45;
  for (const CcifCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = [&](double dbUnder) { return tone * std::pow(10.0, dbUnder / 20); };
    const std::vector<Line> lines = {{19000, tone},
                                     {20000, tone},
                                     {1000, a(c.difference)},
                                     {18000, a(c.below)},
                                     {21000, a(c.above)}};
    const double second = a(c.difference) / (2 * tone);
    const double third = (a(c.below) + a(c.above)) / (2 * tone);
    const auto frames = signal(lines, c.rate, 1 << 16, 24);
    IntermodulationMeter meter;
    const ImdReading& r = meter.read(frames, c.rate, imdSettings(ImdStandard::Ccif));
    ASSERT_TRUE(r.present());
    EXPECT_NEAR(r.db(), db(std::hypot(second, third)), 0.3);
  }
}

// The meter's own floor: clean 24-bit tones read far under the goals' -100 dB, and noise in the
// products' bins is taken off rather than read as distortion.
TEST(IntermodulationMeter, CleanTonesReadTheFloor) {
  IntermodulationMeter meter;
  const auto smpte = signal({{60, 0.72}, {7000, 0.18}}, 48000, 1 << 17, 24);
  EXPECT_LT(meter.read(smpte, 48000, imdSettings(ImdStandard::Smpte)).db(), -115);
  const auto ccif = signal({{19000, 0.45}, {20000, 0.45}}, 48000, 1 << 16, 24);
  EXPECT_LT(meter.read(ccif, 48000, imdSettings(ImdStandard::Ccif)).db(), -115);
  // Products at -80 dB under white noise 90 dB under the tone: their own level still.
  const double a = 0.45 * std::pow(10.0, -80.0 / 20);
  const auto noisy = signal({{19000, 0.45}, {20000, 0.45}, {1000, a}}, 48000, 1 << 16, 24,
                            0.45 * std::pow(10.0, -90.0 / 20));
  EXPECT_NEAR(meter.read(noisy, 48000, imdSettings(ImdStandard::Ccif)).db(), db(a / 0.9), 0.5);
}

TEST(IntermodulationMeter, SaysWhyThereIsNoReading) {
  IntermodulationMeter meter;
  const ImdSettings smpte = imdSettings(ImdStandard::Smpte);
  const ImdSettings ccif = imdSettings(ImdStandard::Ccif);
  struct Fault {
    const char* name;
    std::vector<float> frames;
    ImdSettings settings;
    ImdProblem problem;
  };
  const Fault faults[] = {
      {"too short", signal({{60, 0.7}, {7000, 0.18}}, 48000, 30000, 24), smpte,
       ImdProblem::TooFewFrames},
      {"silence", std::vector<float>(1 << 17, 0.0f), smpte, ImdProblem::NoLowTone},
      {"the high tone alone", signal({{7000, 0.18}}, 48000, 1 << 17, 24), smpte,
       ImdProblem::NoLowTone},
      {"the low tone alone", signal({{60, 0.7}}, 48000, 1 << 17, 24), smpte,
       ImdProblem::NoHighTone},
      {"a single tone for CCIF", signal({{19000, 0.5}}, 48000, 1 << 16, 24), ccif,
       ImdProblem::NoHighTone},
      {"a 1 kHz tone for CCIF", signal({{1000, 0.5}}, 48000, 1 << 16, 24), ccif,
       ImdProblem::NoLowTone},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    const ImdReading& r = meter.read(f.frames, 48000, f.settings);
    EXPECT_EQ(r.problem, f.problem);
    EXPECT_FALSE(imdProblemText(r.problem, f.settings).empty());
  }
}

// Lengths: long enough that the closest lines lie apart, never past the analyser's longest.
TEST(IntermodulationMeter, LengthResolvesTheClosestLines) {
  EXPECT_EQ(IntermodulationMeter::wantedPoints(imdSettings(ImdStandard::Smpte), 48000), 1 << 16);
  EXPECT_EQ(IntermodulationMeter::wantedPoints(imdSettings(ImdStandard::Ccif), 48000), 1 << 14);
  // DIN's 250 Hz and 8 kHz: the low tone's harmonics fall on the sidebands, f1 sets the length.
  EXPECT_EQ(IntermodulationMeter::wantedPoints({ImdStandard::Smpte, 250, 8000}, 48000), 1 << 14);
  EXPECT_EQ(IntermodulationMeter::wantedPoints({ImdStandard::Smpte, 1, 7000.5}, 192000),
            DistortionAnalyzer::kLongestPoints);
}

}  // namespace
