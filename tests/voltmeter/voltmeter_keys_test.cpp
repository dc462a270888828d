/*
 * Checks the voltmeter's key handlers against an InstrumentState and a fake panel: the channel
 * toggle, the three level types, the V and dBV units, and CAL and reset. Level-type and unit keys
 * restart smoothing even when they reselect what is already in use, while the channel, CAL and
 * reset keys leave it alone. CAL refuses a level of zero, a negative level, NaN and infinity with
 * a single message and changes nothing.
 */
#include "voltmeter/voltmeter_keys.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "support/fake_window_services.h"

namespace {

using E = PanelElement;

class VoltmeterKeys : public ::testing::Test {
 protected:
  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  FakeWindowServices panel;

  // Sets a nonzero sum and count, so a restart shows as both going to 0 while SmoothOn stays 1.
  void smoothingUnderWay() {
    state->SmoothOn = 1;
    state->SmoothSum = 6.0;
    state->SmoothCount = 3;
  }
};

TEST_F(VoltmeterKeys, LeftRightTogglesTheChannel) {
  pressLeftRightKey(*state, panel);
  EXPECT_EQ(state->RightChannel, 1);
  EXPECT_EQ(panel.shown(E::Label4), "Right");
  pressLeftRightKey(*state, panel);
  EXPECT_EQ(state->RightChannel, 0);
  EXPECT_EQ(panel.shown(E::Label4), "Left");
}

TEST_F(VoltmeterKeys, LevelTypeKeysSelectOneTypeAndRestartSmoothing) {
  struct Case {
    void (*press)(InstrumentState&, WindowServices&);
    int16_t pkpk, ave, rms;
    const char* caption;
  };
  const Case cases[] = {
      {pressAveKey, 0, 1, 0, "Ave V"},
      {pressRmsKey, 0, 0, 1, "RMS"},
      {pressPkpkKey, 1, 0, 0, "pkpk"},
      {pressPkpkKey, 1, 0, 0, "pkpk"},  // the type in use: the smoothing restarts all the same
  };
  // All three types start set, so each press must clear the other two as well as set its own.
  state->LevelPkpk = state->LevelAve = state->LevelRms = 1;
  for (const Case& c : cases) {
    smoothingUnderWay();
    c.press(*state, panel);
    EXPECT_EQ(state->LevelPkpk, c.pkpk) << c.caption;
    EXPECT_EQ(state->LevelAve, c.ave) << c.caption;
    EXPECT_EQ(state->LevelRms, c.rms) << c.caption;
    EXPECT_EQ(panel.shown(E::Label7), c.caption);
    // A restart zeroes the sum and count but does not turn smoothing off.
    EXPECT_EQ(state->SmoothSum, 0.0) << c.caption;
    EXPECT_EQ(state->SmoothCount, 0) << c.caption;
    EXPECT_EQ(state->SmoothOn, 1) << c.caption;
  }
}

TEST_F(VoltmeterKeys, UnitKeysSetTheUnitAndRestartSmoothing) {
  smoothingUnderWay();
  pressDbvKey(*state, panel);
  EXPECT_EQ(state->DbvUnits, 1);
  EXPECT_EQ(panel.shown(E::Label23), "dBV");
  EXPECT_EQ(state->SmoothCount, 0);

  smoothingUnderWay();
  pressVoltsKey(*state, panel);
  EXPECT_EQ(state->DbvUnits, 0);
  EXPECT_EQ(panel.shown(E::Label23), "V");
  EXPECT_EQ(state->SmoothSum, 0.0);

  smoothingUnderWay();
  pressVoltsKey(*state, panel);  // already in volts
  EXPECT_EQ(state->SmoothCount, 0);
}

TEST_F(VoltmeterKeys, ChannelAndCalibrationKeysLeaveSmoothingAlone) {
  smoothingUnderWay();
  // A valid level, so that CAL really turns on here instead of being refused.
  state->LevelVolts = 0.75;
  pressLeftRightKey(*state, panel);
  pressCalKey(*state, panel);
  pressResetKey(*state, panel);
  EXPECT_EQ(state->SmoothSum, 6.0);
  EXPECT_EQ(state->SmoothCount, 3);
}

TEST_F(VoltmeterKeys, CalTogglesAndResetClears) {
  state->LevelVolts = 0.75;
  pressCalKey(*state, panel);
  EXPECT_EQ(state->CalOn, 1);
  EXPECT_EQ(state->CalReference, 0.75);
  EXPECT_TRUE(panel.isVisible(E::Label9));

  state->LevelVolts = 0.5;
  pressCalKey(*state, panel);
  EXPECT_EQ(state->CalOn, 0);
  EXPECT_EQ(state->CalReference, 0.75);  // turning CAL off keeps the reference
  EXPECT_FALSE(panel.isVisible(E::Label9));

  // Reset turns CAL off and puts the reference back to 1.0.
  pressCalKey(*state, panel);
  pressResetKey(*state, panel);
  EXPECT_EQ(state->CalOn, 0);
  EXPECT_EQ(state->CalReference, 1.0);
  EXPECT_FALSE(panel.isVisible(E::Label9));
}

// With no level on the display (silence, or a units key at a yield point) CAL has nothing to
// take as its reference: it stays off, keeps the reference and says so.
TEST_F(VoltmeterKeys, CalWithNoLevelChangesNothingAndTellsTheOperator) {
  for (const double volts : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(volts);
    // Each pass gets a fresh panel, so the message count applies to that value alone.
    panel = FakeWindowServices();
    // A known reference, to show that a refused press leaves it unchanged.
    state->CalReference = 0.75;
    state->LevelVolts = volts;

    pressCalKey(*state, panel);

    EXPECT_EQ(state->CalOn, 0);
    EXPECT_EQ(state->CalReference, 0.75);
    EXPECT_FALSE(panel.isVisible(E::Label9));
    ASSERT_EQ(panel.messages.size(), 1u);
    EXPECT_EQ(panel.messages[0].text, "There is no level to calibrate to.");
    EXPECT_EQ(panel.messages[0].caption, "Tavik_Counter");
  }
}

}  // namespace
