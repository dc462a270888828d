/*
 * Checks the level steps: sumLevels gathers sums over frames 1..4095 of the selected channel into
 * InstrumentState, then computeLevelValue turns the selected type's level into volts in
 * LevelValue. Each test sets samples and flags on a fresh state, and the order sum-then-compute
 * matters because the compute step reads the levels the sums left behind.
 */
#include <gtest/gtest.h>

#include <memory>

#include "voltmeter/level_steps.h"

namespace {

enum class Type { Pkpk, Ave, Rms };

class LevelMeasurement : public ::testing::Test {
 protected:
  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();

  // Clears the other two flags, so exactly one type is selected.
  void select(Type type) {
    state->LevelPkpk = type == Type::Pkpk ? 1 : 0;
    state->LevelAve = type == Type::Ave ? 1 : 0;
    state->LevelRms = type == Type::Rms ? 1 : 0;
  }
  // The signal frames 1..4095 of a channel at one value, as the split leaves a steady buffer.
  static void fillSignalFrames(int32_t* channel, int32_t value) {
    for (int i = 1; i < kBufferFrames; ++i) channel[i] = value;
  }
  // LevelSum is reset first so each call sums from zero rather than onto the last pass.
  double measure() {
    state->LevelSum = 0;
    sumLevels(*state);
    computeLevelValue(*state);
    return state->LevelValue;
  }
};

TEST_F(LevelMeasurement, ConstantInputReadsAlikeInEveryType) {
  fillSignalFrames(state->LeftSamples, 1000);
  // A constant 1000 gives AveLevel 500 and RmsLevel 1000/√2 = 707.1068, which convert to nearly
  // the same volts as a 1000 pk-pk span.
  state->PeakToPeak = 1000;  // the zero frames make SampleMin 0
  struct Case {
    Type type;
    double volts;
  };
  for (const Case c :
       {Case{Type::Pkpk, 0.0208125}, Case{Type::Ave, 0.0208125}, Case{Type::Rms, 0.0208094}}) {
    select(c.type);
    EXPECT_NEAR(measure(), c.volts, 5e-8) << static_cast<int>(c.type);
  }
  EXPECT_DOUBLE_EQ(state->AveLevel, 500.0);
  EXPECT_NEAR(state->RmsLevel, 707.1068, 1e-4);
}

TEST_F(LevelMeasurement, FullScaleSpanReadsInVolts) {
  select(Type::Pkpk);
  // The full 16-bit span, 65535, reads 1.36395 V: about 2.0813e-5 V per unit.
  state->PeakToPeak = 65535;
  EXPECT_NEAR(measure(), 1.36395, 5e-6);
}

TEST_F(LevelMeasurement, SilenceReadsZeroInEveryType) {
  for (const Type type : {Type::Pkpk, Type::Ave, Type::Rms}) {
    select(type);
    EXPECT_EQ(measure(), 0.0);
  }
}

TEST_F(LevelMeasurement, FrameZeroTakesNoPart) {
  // Even a large value in frame 0 leaves the AVE and RMS sums at zero.
  state->LeftSamples[0] = 30000;
  for (const Type type : {Type::Ave, Type::Rms}) {
    select(type);
    EXPECT_EQ(measure(), 0.0);
  }
}

TEST_F(LevelMeasurement, SumsTakeTheSelectedChannelOnly) {
  fillSignalFrames(state->LeftSamples, 1000);
  // With the right channel selected, the left's 1000 is ignored.
  state->RightChannel = 1;
  select(Type::Ave);
  EXPECT_EQ(measure(), 0.0);
  select(Type::Rms);
  EXPECT_EQ(measure(), 0.0);

  fillSignalFrames(state->RightSamples, -1000);
  EXPECT_NEAR(measure(), 0.0208094, 5e-8);  // the absolute size of a negative input
}

TEST_F(LevelMeasurement, TypeNotMeasuredKeepsItsLastLevel) {
  fillSignalFrames(state->LeftSamples, 1000);
  select(Type::Ave);
  measure();
  fillSignalFrames(state->LeftSamples, 3000);
  select(Type::Rms);
  measure();
  // Switched to AVE after the sums: the level comes from the last AVE pass.
  select(Type::Ave);
  // Only computeLevelValue runs here, so AVE reads the AveLevel of 500 stored by its own earlier
  // pass, not the value from the 3000 samples.
  computeLevelValue(*state);
  EXPECT_NEAR(state->LevelValue, 0.0208125, 5e-8);
}

TEST_F(LevelMeasurement, AveAndRmsBothSelectedGiveTheRmsOfSquaresAlone) {
  fillSignalFrames(state->LeftSamples, 1000);
  // RMS takes precedence, yet AveLevel is still summed to 500.
  state->LevelAve = 1;
  state->LevelRms = 1;
  EXPECT_NEAR(measure(), 0.0208094, 5e-8);
  EXPECT_DOUBLE_EQ(state->AveLevel, 500.0);
}

TEST_F(LevelMeasurement, NoTypeSelectedReadsPeakToPeakNotTheLastReadout) {
  state->LevelPkpk = state->LevelAve = state->LevelRms = 0;
  // 48048 × 2.0813e-5 V is 1.0 V, and the stale 500 in LevelValue is overwritten.
  state->PeakToPeak = 48048;
  state->LevelValue = 500.0;  // what a mV readout leaves behind
  EXPECT_DOUBLE_EQ(measure(), 1.0);
}

}  // namespace
