#include "voltmeter/voltmeter_keys.h"

#include <cmath>
#include <string_view>

#include "voltmeter/level_steps.h"

namespace {

// A level-type key selects its type alone and starts the smoothing afresh.
void selectLevelType(InstrumentState& state, WindowServices& panel, int16_t pkpk, int16_t ave,
                     int16_t rms, std::string_view caption) {
  state.LevelPkpk = pkpk;
  state.LevelAve = ave;
  state.LevelRms = rms;
  restartSmoothing(state);
  panel.setText(kLevelTypeCaption, caption);
}

// A units key sets the unit and starts the smoothing afresh, also when the unit is unchanged.
void selectUnits(InstrumentState& state, WindowServices& panel, int16_t dbv,
                 std::string_view caption) {
  state.DbvUnits = dbv;
  restartSmoothing(state);
  panel.setText(kLevelUnit, caption);
}

}  // namespace

void pressLeftRightKey(InstrumentState& state, WindowServices& panel) {
  const bool toRight = state.RightChannel == 0;
  state.RightChannel = toRight ? 1 : 0;
  panel.setText(kChannelCaption, toRight ? "Right" : "Left");
}

// CAL makes the present level read 1 V: the reference is the level of the last readout in volts,
// whatever unit the display shows. With no level shown ("----", or silence) there is nothing to
// take: a reference of 0 would leave every later level without a reading, so CAL stays off and
// the operator is told.
void pressCalKey(InstrumentState& state, WindowServices& panel) {
  if (state.CalOn == 0) {
    if (!(state.LevelVolts > 0 && std::isfinite(state.LevelVolts))) {
      panel.messageBox("There is no level to calibrate to.", MessageIcon::Warning, kProgramTitle);
      return;
    }
    state.CalOn = 1;
    state.CalReference = state.LevelVolts;
    panel.setVisible(kCalIndicator, true);
  } else {
    state.CalOn = 0;
    panel.setVisible(kCalIndicator, false);
  }
}

void pressResetKey(InstrumentState& state, WindowServices& panel) {
  state.CalReference = 1.0;
  state.CalOn = 0;
  panel.setVisible(kCalIndicator, false);
}

void pressPkpkKey(InstrumentState& state, WindowServices& panel) {
  selectLevelType(state, panel, 1, 0, 0, "pkpk");
}

void pressRmsKey(InstrumentState& state, WindowServices& panel) {
  selectLevelType(state, panel, 0, 0, 1, "RMS");
}

void pressAveKey(InstrumentState& state, WindowServices& panel) {
  selectLevelType(state, panel, 0, 1, 0, "Ave V");
}

void pressVoltsKey(InstrumentState& state, WindowServices& panel) {
  selectUnits(state, panel, 0, "V");
}

void pressDbvKey(InstrumentState& state, WindowServices& panel) {
  selectUnits(state, panel, 1, "dBV");
}

// SMOOTH on starts from an empty sum; SMOOTH off leaves the sum and count as they are.
void pressSmoothKey(InstrumentState& state, WindowServices& panel) {
  if (state.SmoothOn == 0) {
    restartSmoothing(state);
    state.SmoothOn = 1;
    panel.setVisible(kSmoothIndicator, true);
  } else {
    state.SmoothOn = 0;
    panel.setVisible(kSmoothIndicator, false);
  }
}
