/*
 * Checks the voltmeter's level step. Each readout() call counts one smoothed reading, sets
 * LevelValue and composes the readout, in that order. The tests cover the switch from V to mV
 * below one volt, dBV against one volt, and the no-reading text for silence or a zero reference.
 * They also cover CAL taking the present level as its reference, and the running mean that
 * smoothing keeps over at most AveCount readings. Key presses act on the same InstrumentState and
 * FakeWindowServices, so where they fall between readout() calls decides what each reading shows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/readout_pattern.h"
#include "support/fake_window_services.h"
#include "voltmeter/level_steps.h"
#include "voltmeter/voltmeter_keys.h"

namespace {

using E = PanelElement;

class LevelReadout : public ::testing::Test {
 protected:
  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  FakeWindowServices panel;

  // Thirty readings lets the smoothing tests build a mean before the oldest reading drops; tests
  // that need a shorter window lower AveCount themselves.
  void SetUp() override { state->AveCount = 30; }

  // One cycle's level step, its reading counted first as the cycle counts it.
  std::string readout(double volts) {
    countSmoothedReading(*state);
    state->LevelValue = volts;
    composeLevelReadout(*state, panel);
    // The composed text is kept in LevelText as well as put on the panel, and the two must agree
    // on every call.
    EXPECT_EQ(state->LevelText.view(), panel.shown(E::Label37));
    return panel.shown(E::Label37);
  }
  std::string unit() const { return panel.shown(E::Label23); }
};

struct UnitCase {
  double volts;
  const char* text;
  const char* unit;
};

TEST_F(LevelReadout, VoltsFromOneVoltUpMillivoltsBelow) {
  // 0.99996 V shows as 1000.0 mV rather than 1.000 V, so the unit follows the unrounded value.
  // Readings under 1 mV have no leading zero, as in .4 and .0.
  const UnitCase cases[] = {
      {1.2, "1.200", "V"},       {1.0, "1.000", "V"},      {1.23456, "1.235", "V"},
      {2.0, "2.000", "V"},       {12.3456, "12.346", "V"}, {0.5, "500.0", "mV"},
      {0.0123, "12.3", "mV"},    {0.0004, ".4", "mV"},     {0.0, ".0", "mV"},
      {0.99996, "1000.0", "mV"}, {0.25, "250.0", "mV"},
  };
  for (const UnitCase& c : cases) {
    EXPECT_EQ(readout(c.volts), c.text) << c.volts;
    EXPECT_EQ(unit(), c.unit) << c.volts;
    // MilliVolts records the unit chosen: 1 for mV, 0 for V.
    EXPECT_EQ(state->MilliVolts, std::string(c.unit) == "mV" ? 1 : 0) << c.volts;
  }
}

TEST_F(LevelReadout, DecibelsAgainstOneVolt) {
  state->DbvUnits = 1;
  // Against one volt, 0.1 gives -20.00 and 2.0 gives 6.02. 0.9995 gives about -0.004, which shows
  // as -.00 and keeps its sign.
  const UnitCase cases[] = {
      {0.1, "-20.00", "dBV"}, {0.01, "-40.00", "dBV"}, {2.0, "6.02", "dBV"},
      {0.5, "-6.02", "dBV"},  {1.0, ".00", "dBV"},     {0.9995, "-.00", "dBV"},
      {0.9, "-.92", "dBV"},   {1.1, ".83", "dBV"},     {10.0, "20.00", "dBV"},
  };
  for (const UnitCase& c : cases) {
    EXPECT_EQ(readout(c.volts), c.text) << c.volts;
    EXPECT_EQ(unit(), c.unit) << c.volts;
  }
}

TEST_F(LevelReadout, DecibelsLeaveTheMillivoltFlag) {
  state->MilliVolts = 1;
  state->DbvUnits = 1;
  readout(2.0);
  // A dBV reading leaves the volts-unit flag as it was.
  EXPECT_EQ(state->MilliVolts, 1);
}

TEST_F(LevelReadout, NoLevelInDecibelsShowsNoReading) {
  state->DbvUnits = 1;
  readout(0.1);
  // 0 V has no logarithm, so dBV shows kNoReadingText but keeps its unit. The next nonzero level
  // reads normally again.
  EXPECT_EQ(readout(0.0), kNoReadingText);
  EXPECT_EQ(unit(), "dBV");
  EXPECT_EQ(readout(0.1), "-20.00");
}

TEST_F(LevelReadout, CalibrationMakesThePresentLevelReadOneVolt) {
  EXPECT_EQ(readout(1.234), "1.234");
  // CAL takes 1.234 V as its reference, and levels then read relative to it: 0.617 V, half of it,
  // shows 500.0 mV.
  pressCalKey(*state, panel);
  EXPECT_TRUE(panel.isVisible(E::Label9));
  EXPECT_EQ(readout(1.234), "1.000");
  EXPECT_EQ(readout(0.617), "500.0");
  pressResetKey(*state, panel);
  EXPECT_FALSE(panel.isVisible(E::Label9));
  EXPECT_EQ(readout(1.234), "1.234");
}

TEST_F(LevelReadout, CalibrationReferenceIsInVoltsWhateverTheUnit) {
  EXPECT_EQ(readout(0.25), "250.0");
  pressCalKey(*state, panel);
  // The reference is stored in volts, 0.25, although the display showed 250.0 mV.
  EXPECT_DOUBLE_EQ(state->CalReference, 0.25);

  pressResetKey(*state, panel);
  state->DbvUnits = 1;
  EXPECT_EQ(readout(0.5), "-6.02");
  pressCalKey(*state, panel);
  EXPECT_DOUBLE_EQ(state->CalReference, 0.5);
  // Calibrated dBV is measured against the reference: 0.5 V reads .00 and 1.0 V, twice it, reads
  // 6.02.
  EXPECT_EQ(readout(0.5), ".00");
  EXPECT_EQ(readout(1.0), "6.02");
}

TEST_F(LevelReadout, CalOffAndOnAgainKeepsTheReferenceOfTheInput) {
  readout(1.234);
  pressCalKey(*state, panel);
  EXPECT_EQ(readout(1.234), "1.000");
  // The second press turns CAL off; the third, before any new reading, turns it on again.
  pressCalKey(*state, panel);
  EXPECT_FALSE(panel.isVisible(E::Label9));
  pressCalKey(*state, panel);  // before the next cycle: the shown 1.000 is 1.234 V of input
  EXPECT_NEAR(state->CalReference, 1.234, 1e-12);
  EXPECT_EQ(readout(1.234), "1.000");
}

// CAL pressed over silence takes no reference: the next level reads uncalibrated.
TEST_F(LevelReadout, CalOverSilenceLeavesTheLevelUncalibrated) {
  readout(0.0);
  pressCalKey(*state, panel);
  EXPECT_EQ(state->CalOn, 0);
  // The refused press puts up exactly one message.
  EXPECT_EQ(panel.messages.size(), 1u);
  EXPECT_EQ(readout(0.5), "500.0");
}

// A reference of 0 can still come from a settings file: every level then has no reading.
TEST_F(LevelReadout, CalibrationAgainstAReferenceOfZeroShowsNoReading) {
  readout(0.0);
  // Setting the fields directly gets round the CAL key's refusal of silence.
  state->CalOn = 1;
  state->CalReference = 0.0;
  EXPECT_EQ(readout(0.5), kNoReadingText);
  EXPECT_EQ(unit(), "mV");  // the last volts unit stands
  state->DbvUnits = 1;
  EXPECT_EQ(readout(0.5), kNoReadingText);
  EXPECT_EQ(unit(), "dBV");
  pressResetKey(*state, panel);
  // After reset the level reads uncalibrated dBV again.
  EXPECT_EQ(readout(0.5), "-6.02");
}

TEST_F(LevelReadout, SmoothingShowsTheMeanOfTheReadingsSinceItStarted) {
  pressSmoothKey(*state, panel);
  EXPECT_TRUE(panel.isVisible(E::Label8));
  EXPECT_EQ(readout(1.0), "1.000");
  // The mean of 1 and 2 is 1.5; adding 3 gives a mean of 2.
  EXPECT_EQ(readout(2.0), "1.500");
  EXPECT_EQ(readout(3.0), "2.000");
}

TEST_F(LevelReadout, FullSmoothingDropsTheOldestReading) {
  state->AveCount = 3;
  pressSmoothKey(*state, panel);
  for (double v : {1.0, 2.0, 3.0}) readout(v);
  EXPECT_EQ(readout(4.0), "3.000");  // 2, 3, 4
  EXPECT_EQ(readout(8.0), "5.000");  // 3, 4, 8
  // Once full, the count stays at AveCount.
  EXPECT_EQ(state->SmoothCount, 3);
}

TEST_F(LevelReadout, LoweredAveCountKeepsAMeanOfAtMostThatManyReadings) {
  pressSmoothKey(*state, panel);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(readout(1.5), "1.500") << i;
  state->AveCount = 5;
  EXPECT_EQ(readout(1.5), "1.500");
  // After lowering AveCount to 5, the next reading cuts the count to 5 and the sum to 5 × 1.5 =
  // 7.5, so the mean is unchanged.
  EXPECT_EQ(state->SmoothCount, 5);
  EXPECT_DOUBLE_EQ(state->SmoothSum, 7.5);

  // From a rising input the mean is of the last five readings alone.
  state->AveCount = 30;
  for (int i = 1; i <= 30; ++i) readout(i);
  state->AveCount = 5;
  EXPECT_EQ(readout(31.0), "29.000");  // 27..31
}

TEST_F(LevelReadout, SmoothingRestartedAfterTheCountShowsNoReadingThenStartsClean) {
  pressSmoothKey(*state, panel);
  readout(1.0);
  readout(1.0);
  // A units key at the yield point before the level step: this cycle has nothing counted.
  countSmoothedReading(*state);
  pressVoltsKey(*state, panel);
  state->LevelValue = 5.0;
  composeLevelReadout(*state, panel);
  // Smoothing restarted after this cycle's count, so there is no mean to show.
  EXPECT_EQ(panel.shown(E::Label37), kNoReadingText);
  EXPECT_EQ(unit(), "V");
  EXPECT_EQ(readout(2.0), "2.000");  // the first reading of the new smoothing alone
  EXPECT_EQ(readout(4.0), "3.000");
}

TEST_F(LevelReadout, SmoothingOffKeepsItsSumUntilTurnedOnAgain) {
  pressSmoothKey(*state, panel);
  readout(1.0);
  readout(3.0);
  pressSmoothKey(*state, panel);
  EXPECT_FALSE(panel.isVisible(E::Label8));
  EXPECT_EQ(readout(7.0), "7.000");
  // Turning smoothing off leaves its sum and count as they stand; only turning it on again zeroes
  // them.
  EXPECT_EQ(state->SmoothSum, 4.0);
  EXPECT_EQ(state->SmoothCount, 3);
  pressSmoothKey(*state, panel);
  EXPECT_EQ(state->SmoothSum, 0.0);
  EXPECT_EQ(state->SmoothCount, 0);
  EXPECT_EQ(readout(5.0), "5.000");
}

TEST_F(LevelReadout, CalibrationWithSmoothingTakesTheShownMean) {
  pressSmoothKey(*state, panel);
  readout(0.2);
  // The mean of 0.2 and 0.4 is 0.3 V, shown as 300.0 mV, and CAL takes that mean as its reference.
  EXPECT_EQ(readout(0.4), "300.0");
  pressCalKey(*state, panel);
  EXPECT_DOUBLE_EQ(state->CalReference, 0.3);
}

}  // namespace
