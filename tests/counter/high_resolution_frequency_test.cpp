#include "counter/high_resolution_frequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "support/buffered_high_resolution_counter.h"
#include "support/synthetic_tone.h"

namespace {

using Counter = BufferedHighResolutionCounter;
constexpr int kCycleFrames = Counter::kCycleFrames;

struct AccuracyCase {
  const char* name;
  double hertz;
  double rate;
  double snrDb;
  double harmonicDbc;
  double offsetShare;  // of full scale
  double gate;
  double boundHertz;
};

class HighResolutionAccuracy : public testing::TestWithParam<AccuracyCase> {};

// Steady tones after a full gate: the error stays inside the bound of the case.
TEST_P(HighResolutionAccuracy, ReadsTheToneWithinItsBound) {
  const AccuracyCase& c = GetParam();
  SyntheticTone tone{.hertz = c.hertz,
                     .sampleRate = c.rate,
                     .snrDb = c.snrDb,
                     .harmonicDbc = c.harmonicDbc,
                     .offset = c.offsetShare * 32768,
                     .phase = 0.7};
  ToneSource source(tone);
  Counter counter(static_cast<uint32_t>(c.rate), c.gate);
  const HighResolutionReading r = counter.run(source, c.gate + 0.3);
  ASSERT_TRUE(r.present);
  EXPECT_NEAR(r.hertz, c.hertz, c.boundHertz);
  EXPECT_NEAR(r.hertz, c.hertz, 3 * r.uncertaintyHertz);
  EXPECT_LE(r.significantDigits, HighResolutionFrequency::digitsFor(c.gate, c.gate));
}

INSTANTIATE_TEST_SUITE_P(Tones, HighResolutionAccuracy,
                         testing::Values(
                             // 1 s gate, 20 dB, harmonics at -30 dBc, 10 % offset: within 1 mHz
                             AccuracyCase{"Low20Hz", 20.0, 44100, 20, -30, 0.1, 1, 1e-3},
                             AccuracyCase{"Mid1kHz", 1000.1234, 44100, 20, -30, 0.1, 1, 1e-3},
                             AccuracyCase{"High7kHz", 7777.777, 44100, 20, -30, -0.1, 1, 1e-3},
                             AccuracyCase{"Top20kHz", 19999.9, 44100, 20, -30, 0.1, 1, 1e-3},
                             // 0.1 s gate, 40 dB, from 100 Hz: within 5 mHz
                             AccuracyCase{"Short100Hz", 100.0, 44100, 40, -400, 0, 0.1, 5e-3},
                             AccuracyCase{"Short15kHz", 15000.5, 44100, 40, -400, 0, 0.1, 5e-3},
                             // 10 s gate, 40 dB: within 0.1 mHz
                             AccuracyCase{"Long1kHz", 1000.1234, 44100, 40, -400, 0, 10, 1e-4},
                             // LF rate, tones up to 5 kHz
                             AccuracyCase{"LfLow20Hz", 20.0, 11025, 20, -30, 0.1, 1, 1e-3},
                             AccuracyCase{"LfMid", 440.5, 11025, 20, -30, 0.1, 1, 1e-3},
                             AccuracyCase{"LfTop5kHz", 4999.9, 11025, 20, -30, 0.1, 1, 1e-3},
                             AccuracyCase{"LfShort", 1234.5, 11025, 40, -400, 0, 0.1, 5e-3}),
                         [](const testing::TestParamInfo<AccuracyCase>& info) {
                           return info.param.name;
                         });

// Inputs without one clear tone give no reading at any cycle.
TEST(HighResolutionFrequency, NoToneGivesNoReading) {
  struct Case {
    const char* name;
    SyntheticTone signal;
    double shortestGate = 0.1;
  };
  const Case cases[] = {
      {"silence", {.amplitude = 0}},
      {"noise only", {.amplitude = 0, .noise = 5000}},
      {"two equal tones far apart", {.hertz = 1000, .amplitude = 8000, .secondHertz = 1500}},
      // A third of their beat fits in 0.1 s: only a longer gate tells them apart.
      {"two equal tones 3 Hz apart", {.hertz = 1000, .amplitude = 8000, .secondHertz = 1003}, 1.0},
      // Near the second harmonic's place, but no harmonic: a second tone.
      {"a partner at -1 dB 10 Hz above 2 kHz",
       {.hertz = 1000, .amplitude = 8000, .secondHertz = 2010, .secondLevel = 0.891}},
  };
  for (const Case& c : cases) {
    for (const double gate : {0.1, 1.0}) {
      if (gate < c.shortestGate) continue;
      ToneSource source(c.signal);
      Counter counter(44100, gate);
      std::vector<HighResolutionReading> readings;
      counter.run(source, 2.5, &readings);
      for (size_t i = 0; i < readings.size(); ++i) {
        EXPECT_FALSE(readings[i].present)
            << c.name << " gate " << gate << " cycle " << i << " read " << readings[i].hertz;
      }
    }
  }
}

// A gap restarts the gate: the reading after it rests only on frames after it.
TEST(HighResolutionFrequency, GapRestartsTheGate) {
  Counter counter(44100, 1);
  ToneSource before({.hertz = 1000.02, .snrDb = 60});
  ASSERT_TRUE(counter.run(before, 0.6).present);

  counter.ring->markGap();
  ToneSource after({.hertz = 1000.00, .snrDb = 60, .phase = 2.0});
  const std::vector<int16_t> frames = after.next(kCycleFrames);
  counter.ring->push(frames);
  const HighResolutionReading first = counter.hires->read(*counter.ring);
  ASSERT_TRUE(first.present);
  EXPECT_LE(first.spanSeconds, kCycleFrames / 44100.0);
  EXPECT_LT(first.significantDigits, 8);
  EXPECT_NEAR(first.hertz, 1000.00, 2e-3);

  const HighResolutionReading later = counter.run(after, 1.2);
  ASSERT_TRUE(later.present);
  EXPECT_NEAR(later.hertz, 1000.00, 1e-4);
  EXPECT_EQ(later.significantDigits, 8);
}

// Frames lost without the input telling (a jump of the tone's phase) restart the gate at the
// jump: the readings go on, from the frames after it.
TEST(HighResolutionFrequency, LostFramesNobodyReportedRestartTheGate) {
  Counter counter(44100, 1);
  ToneSource tone({.hertz = 1000.0123, .snrDb = 40});
  ASSERT_TRUE(counter.run(tone, 1.5).present);
  tone.next(100);  // lost
  std::vector<HighResolutionReading> readings;
  counter.run(tone, 1.2, &readings);
  ASSERT_TRUE(readings[1].present);
  EXPECT_LT(readings[1].spanSeconds, 0.2);
  for (const HighResolutionReading& r : readings) {
    if (r.present) {
      EXPECT_NEAR(r.hertz, 1000.0123, 2e-3);
    }
  }
  EXPECT_EQ(readings.back().significantDigits, 8);
  EXPECT_NEAR(readings.back().hertz, 1000.0123, 1e-3);
}

// A step 1000 -> 1100 Hz: from one cycle after the step, never a reading of the old tone or a
// blend; within one gate and one cycle, the new tone at full digits.
TEST(HighResolutionFrequency, FollowsAStepWithoutStaleReadings) {
  Counter counter(44100, 1);
  ToneSource first({.hertz = 1000, .snrDb = 40});
  ASSERT_NEAR(counter.run(first, 1.5).hertz, 1000, 1e-3);

  ToneSource second({.hertz = 1100, .snrDb = 40, .phase = 1.0});
  std::vector<HighResolutionReading> readings;
  counter.run(second, 1.0 + 2 * kCycleFrames / 44100.0, &readings);
  for (size_t i = 1; i < readings.size(); ++i) {
    if (readings[i].present) {
      EXPECT_NEAR(readings[i].hertz, 1100, 0.05) << "cycle " << i;
    }
  }
  ASSERT_TRUE(readings.back().present);
  EXPECT_NEAR(readings.back().hertz, 1100, 1e-3);
  EXPECT_EQ(readings.back().significantDigits, 8);
}

// Inputs far from a clean sine: a reading, when there is one, is the fundamental; nothing that
// is not a tone reads at all.
TEST(HighResolutionFrequency, HarshInputsReadTheirFundamentalOrNothing) {
  struct Case {
    const char* name;
    int16_t (*sample)(int64_t frame);
    double hertz;  // 0: no reading
  };
  const Case cases[] = {
      {"full-scale square 1 kHz, clipped",
       [](int64_t k) { return static_cast<int16_t>((k * 2000 / 44100) % 2 == 0 ? 32767 : -32768); },
       1000},
      {"square of 1002.27 Hz",
       [](int64_t k) { return static_cast<int16_t>(k % 44 < 22 ? 32767 : -32768); }, 44100 / 44.0},
      {"alternating at half the rate",
       [](int64_t k) { return static_cast<int16_t>(k % 2 ? 30000 : -30000); }, 0},
      {"steady offset", [](int64_t) { return int16_t{12000}; }, 0},
      {"an impulse every 0.5 s",
       [](int64_t k) { return static_cast<int16_t>(k % 22050 == 0 ? 32767 : 0); }, 0},
      {"5 Hz, below the lowest",
       [](int64_t k) {
         return static_cast<int16_t>(
             std::lround(16000 * std::sin(2 * std::numbers::pi * 5 * k / 44100.0)));
       },
       0},
  };
  for (const Case& c : cases) {
    Counter counter(44100, 1);
    std::vector<int16_t> frames(kCycleFrames);
    int64_t frame = 0;
    HighResolutionReading last;
    for (int cycle = 0; cycle < 20; ++cycle) {
      for (auto& s : frames) s = c.sample(frame++);
      counter.ring->push(frames);
      last = counter.hires->read(*counter.ring);
      if (last.present) {
        ASSERT_TRUE(std::isfinite(last.hertz)) << c.name;
        EXPECT_GT(last.hertz, 0) << c.name;
        EXPECT_LT(last.hertz, 22050) << c.name;
      }
    }
    if (c.hertz == 0) {
      EXPECT_FALSE(last.present) << c.name << " read " << last.hertz;
    } else {
      ASSERT_TRUE(last.present) << c.name;
      EXPECT_NEAR(last.hertz, c.hertz, 1e-4) << c.name;
    }
  }
}

// Until the gate fills, the reading shows the digits of the span behind it.
TEST(HighResolutionFrequency, DigitsGrowWithTheSpan) {
  struct Case {
    double span;
    double gate;
    int digits;
  };
  const Case cases[] = {{0.1, 0.1, 7}, {0.08, 0.1, 7}, {0.07, 0.1, 6}, {1, 1, 8},     {0.5, 1, 7},
                        {0.08, 1, 7},  {10, 10, 9},    {2, 10, 8},     {0.09, 10, 7}, {0, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(HighResolutionFrequency::digitsFor(c.span, c.gate), c.digits)
        << c.span << " s of a " << c.gate << " s gate";
  }
}

// The digits shown stop at the decimal of the uncertainty's first significant digit.
TEST(HighResolutionFrequency, DigitsStopAtTheUncertainty) {
  struct Case {
    double hertz;
    double uncertainty;
    int most;
    int digits;
  };
  const Case cases[] = {
      {1000.1234, 3.2e-5, 15, 9},  // 1000.12340
      {1000.1234, 9.9e-5, 15, 9},  // 1000.12340
      {1000.1234, 1.0e-4, 15, 8},  // the first digit on the fourth decimal: 1000.1234
      {1000.1234, 0.4, 15, 5},     // 1000.1
      {1000.1234, 2e-9, 9, 9},     // no more than the gate's digits
      {20.0123, 2.5e-6, 15, 8},    // 20.012300
      {9.87, 0.02, 15, 3},         // 9.87
      {1000.1234, 5000, 15, 1},    // at least one digit
      {1000.1234, 0, 8, 8},        // no uncertainty known: the gate's digits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HighResolutionFrequency::digitsFor(c.hertz, c.uncertainty, c.most), c.digits)
        << c.hertz << " +- " << c.uncertainty;
  }
}

// Low tones and any start: clean 16-bit tones from 10 to 400 Hz, starting at any phase, on a
// DC offset, or late in the input, read within a microhertz at the 1 s gate (the mirror image
// and the offset leave no trace), and within three of their stated uncertainties.
TEST(HighResolutionFrequency, LowTonesCarryNoBiasFromAnyStart) {
  struct Start {
    const char* name;
    double phase;
    double offsetShare;
    double silentSeconds;
  };
  const Start starts[] = {
      {"at phase 0.3", 0.3, 0, 0},
      {"on an offset of 0.2 of full scale", 2.1, 0.2, 0},
      {"0.9 s late", 1.3, 0, 0.9},
  };
  for (const double hertz : {10.0, 13.0, 17.3, 23.9, 36.0, 61.7, 101.3, 399.9}) {
    for (const Start& start : starts) {
      const SyntheticTone tone{.hertz = hertz,
                               .snrDb = 400,
                               .offset = start.offsetShare * 32768,
                               .phase = start.phase,
                               .silentFrames = static_cast<int64_t>(start.silentSeconds * 44100)};
      ToneSource source(tone);
      Counter counter(44100, 1);
      const HighResolutionReading r = counter.run(source, start.silentSeconds + 2.2);
      ASSERT_TRUE(r.present) << hertz << " Hz " << start.name;
      EXPECT_NEAR(r.hertz, hertz, 1e-6) << hertz << " Hz " << start.name;
      EXPECT_NEAR(r.hertz, hertz, 3 * r.uncertaintyHertz) << hertz << " Hz " << start.name;
    }
  }
}

// The stated uncertainty is calibrated: over seeded signals of each class, every reading as
// the gate fills and slides, the errors against the tone's mean frequency over the reading's
// span have an RMS of 0.5 .. 1.5 uncertainties and lie within three of them in at least 97 %
// of readings. Classes whose residuals overstate the error only have to stay within 3 u.
TEST(HighResolutionFrequency, UncertaintyIsCalibratedOverSignalClasses) {
  struct Class {
    const char* name;
    SyntheticTone signal;
    bool calibrated;  // false: u may be larger than the error, never smaller
  };
  const Class classes[] = {
      {"white noise, 20 dB", {.snrDb = 20}, true},
      {"white noise, 50 dB", {.snrDb = 50}, true},
      {"50 Hz hum at -20 dB", {.snrDb = 60, .secondHertz = 50, .secondLevel = 0.1}, true},
      {"60 Hz hum at -30 dB", {.snrDb = 60, .secondHertz = 60, .secondLevel = 0.03}, true},
      {"DC offset of 0.2", {.snrDb = 40, .offset = 0.2 * 32768}, true},
      {"H2 and H3 at -10 dBc", {.snrDb = 40, .harmonicDbc = -10}, true},
      {"onset after noise", {.snrDb = 40, .silentFrames = 20000}, true},
      {"drift 0.1 Hz/s", {.snrDb = 40, .driftPerSecond = 0.1}, true},
      {"a neighbour at -20 dB", {.snrDb = 60, .secondHertz = 1015.5, .secondLevel = 0.1}, true},
      {"a tone at 1007.1 Hz at -20 dB",
       {.snrDb = 60, .secondHertz = 1007.1, .secondLevel = 0.1},
       true},
      {"vibrato 4 Hz +-0.5 Hz", {.snrDb = 40, .vibratoHertz = 4, .vibratoDepthHertz = 0.5}, false},
      {"vibrato 10 Hz +-0.5 Hz", {.snrDb = 40, .vibratoHertz = 10, .vibratoDepthHertz = 0.5}, true},
      {"drift 2 Hz/s", {.snrDb = 40, .driftPerSecond = 2}, false},
  };
  for (const Class& c : classes) {
    int readings = 0;
    int within = 0;
    double squares = 0;
    for (int seed = 1; seed <= 4; ++seed) {
      for (const double hertz : {440.5, 1000.1234, 3333.3}) {
        SyntheticTone tone = c.signal;
        tone.hertz = hertz;
        tone.phase = 0.9 * seed;
        tone.seed = static_cast<unsigned>(seed * 31 + hertz);
        tone.silentFrames = c.signal.silentFrames * seed / 4;
        ToneSource source(tone);
        Counter counter(44100, 0.1);
        std::vector<HighResolutionReading> all;
        counter.run(source, 1.0, &all);
        for (const HighResolutionReading& r : all) {
          if (!r.present) continue;
          const double end = static_cast<double>(r.endFrame);
          const double error = r.hertz - tone.meanHertz(end - r.spanSeconds * 44100, end);
          ++readings;
          squares += (error / r.uncertaintyHertz) * (error / r.uncertaintyHertz);
          if (std::abs(error) <= 3 * r.uncertaintyHertz) ++within;
        }
      }
    }
    ASSERT_GT(readings, 80) << c.name;
    const double rms = std::sqrt(squares / readings);
    EXPECT_GE(within, 0.97 * readings) << c.name << ": " << within << " of " << readings;
    EXPECT_LE(rms, 1.5) << c.name;
    if (c.calibrated) {
      EXPECT_GE(rms, 0.5) << c.name;
    }
  }
}

// A 1000.1234 Hz tone at 60 dB SNR that sounds only while `on(seconds)`, noise throughout, fed
// in captured buffers with a reading after each.
std::vector<HighResolutionReading> switchedTone(double gate, double seconds, bool (*on)(double)) {
  Counter counter(44100, gate);
  std::mt19937_64 random(11);
  std::normal_distribution<double> noise(0, 16384 / std::sqrt(2.0) * 1e-3);
  std::vector<int16_t> buffer(kCycleFrames);
  std::vector<HighResolutionReading> readings;
  int64_t frame = 0;
  for (int cycle = 0; cycle < seconds * 44100 / kCycleFrames; ++cycle) {
    for (auto& sample : buffer) {
      const double t = static_cast<double>(frame++) / 44100;
      double x = noise(random);
      if (on(t)) x += 16384 * std::sin(2 * std::numbers::pi * 1000.1234 * t + 0.3);
      sample = static_cast<int16_t>(std::lround(x));
    }
    counter.ring->push(buffer);
    readings.push_back(counter.hires->read(*counter.ring));
  }
  return readings;
}

// Onsets, pauses and bursts: no reading strays beyond three uncertainties, and after the sound
// comes back the gate starts afresh on it: a reading by the second cycle, whatever the gate.
TEST(HighResolutionFrequency, ReadsEveryStretchOfSoundFromItsStart) {
  struct Case {
    const char* name;
    bool (*on)(double);
    double seconds;
    std::vector<double> starts;  // when the sound begins or comes back
  };
  const Case cases[] = {
      {"a 1 s dropout", [](double t) { return t < 3 || t >= 4; }, 6, {0, 4}},
      {"bursts of 0.5 s every 0.8 s",
       [](double t) { return std::fmod(t, 0.8) < 0.5; },
       4,
       {0, 0.8, 1.6, 2.4, 3.2}},
      {"switched on and off every 1.3 s",
       [](double t) { return std::fmod(t, 2.6) >= 1.3; },
       6,
       {1.3, 3.9}},
  };
  const double cycle = kCycleFrames / 44100.0;
  for (const Case& c : cases) {
    for (const double gate : {1.0, 10.0}) {
      const auto readings = switchedTone(gate, c.seconds, c.on);
      for (std::size_t i = 0; i < readings.size(); ++i) {
        const HighResolutionReading& r = readings[i];
        if (r.present) {
          EXPECT_NEAR(r.hertz, 1000.1234, 3 * r.uncertaintyHertz)
              << c.name << ", gate " << gate << ", cycle " << i;
        }
      }
      for (const double start : c.starts) {
        // The first cycle that ends 4 blocks (20 ms) after the start, or the one after it.
        const auto due = static_cast<std::size_t>(std::ceil((start + 0.02) / cycle)) - 1;
        ASSERT_LT(due + 1, readings.size());
        EXPECT_TRUE(readings[due].present || readings[due + 1].present)
            << c.name << ", gate " << gate << ": no reading after the start at " << start << " s";
      }
    }
  }
}

}  // namespace
