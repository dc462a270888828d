#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "counter/captured_tone.h"
#include "counter/frequency_steps.h"
#include "support/fake_window_services.h"

namespace {

using captured_tone::Channel;
using captured_tone::Tone;

class PulseCounting : public ::testing::Test {
 protected:
  void SetUp() override { state->TraditionalMode = 1; }

  // One traditional-mode cycle over the tone, thresholds at the trig level in percent.
  double measure(const Tone& tone, double trigLevel = 2, Channel channel = Channel::Left) {
    captured_tone::capture(*state, tone, channel);
    captured_tone::setTriggerThresholds(*state, trigLevel);
    EXPECT_TRUE(measurePulseFrequency(*state, panel));
    EXPECT_EQ(state->CrossingCount, 0);
    return state->FreqValue;
  }

  std::unique_ptr<InstrumentState> state = captured_tone::freshState();
  FakeWindowServices panel;
};

double tenths(double hertz) {
  return std::round(hertz * 10) / 10;
}

// 4095 signal frames hold 92.86 periods of 1000 Hz: 370 to 372 changes, whatever the phase,
// and the same in the next buffer (nothing is counted against the previous buffer's states).
TEST_F(PulseCounting, SteadyToneReadsWithinOneChangeAtEveryPhase) {
  for (int step = 0; step < 36; ++step) {
    const Tone tone{.hertz = 1000, .phase = step * 2 * std::numbers::pi / 36};
    const double first = tenths(measure(tone));
    EXPECT_TRUE(first == 996.2 || first == 998.8 || first == 1001.5)
        << "phase step " << step << " reads " << first;
    EXPECT_EQ(tenths(measure(tone)), first) << "phase step " << step;
  }
}

TEST_F(PulseCounting, ReadsTonesAcrossTheBandAndModes) {
  struct Case {
    const char* name;
    Tone tone;
    double trigLevel;
    int16_t lowFreqMode;
    double hertz;
    double tolerance;  // one change, and one more for the part period at the ends
  };
  const Case cases[] = {
      {"50 Hz", {.hertz = 50}, 2, 0, 50, 2 * 2.6923},
      {"10 kHz", {.hertz = 10000, .phase = 0.4}, 2, 0, 10000, 2 * 2.6923},
      {"trig level 25", {.hertz = 1000}, 25, 0, 1000, 2 * 2.6923},
      {"trig level 100 counts half the changes", {.hertz = 1000}, 100, 0, 500, 2 * 2.6923},
      {"1000 Hz in LF", {.hertz = 1000, .sampleRate = 11025}, 2, 1, 1000, 2 * 0.6731},
  };
  for (const Case& c : cases) {
    state->LowFreqMode = c.lowFreqMode;
    EXPECT_NEAR(measure(c.tone, c.trigLevel), c.hertz, c.tolerance) << c.name;
  }
}

TEST_F(PulseCounting, SilenceReadsZeroAtOnceAndStatesFollowTheLastSignalFrame) {
  measure({.hertz = 1000, .phase = 1.0});
  const int32_t last = state->LeftSamples[4095];
  EXPECT_EQ(state->AboveUpper, last > state->UpperThreshold ? 1 : 0);
  EXPECT_EQ(state->BelowLower, last < state->LowerThreshold ? 1 : 0);
  ASSERT_TRUE(state->AboveUpper == 1 || state->BelowLower == 1)
      << "choose a phase that ends away from zero";

  captured_tone::captureSilence(*state);
  captured_tone::setTriggerThresholds(*state, 2);
  ASSERT_TRUE(measurePulseFrequency(*state, panel));
  EXPECT_EQ(state->FreqValue, 0);
}

TEST_F(PulseCounting, CountsTheChannelSelectedAtTheYieldPoint) {
  captured_tone::capture(*state, {.hertz = 1000}, Channel::Right);
  captured_tone::setTriggerThresholds(*state, 2);  // from the silent left channel: 0 and 0
  panel.atYield[1] = [&] { state->RightChannel = 1; };
  ASSERT_TRUE(measurePulseFrequency(*state, panel));
  // Against thresholds 0 and 0 the sine changes both states at every zero crossing.
  EXPECT_NEAR(state->FreqValue, 1000, 2 * 2.6923);
}

TEST_F(PulseCounting, EndOfProgramAtTheYieldPointCountsNothing) {
  state->FreqValue = 1000;
  captured_tone::capture(*state, {.hertz = 1000}, Channel::Left);
  captured_tone::setTriggerThresholds(*state, 2);
  panel.atYield[1] = [&] { panel.endProgram(); };
  EXPECT_FALSE(measurePulseFrequency(*state, panel));
  EXPECT_EQ(state->FreqValue, 0);
  EXPECT_EQ(state->AboveUpper, 0);
  EXPECT_EQ(state->BelowLower, 0);
}

}  // namespace
