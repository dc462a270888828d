/*
 * Runs the instrument's startup and shutdown on the record and the panel. runStartupSequence
 * prepares the record, then runs the supplied device, transform and window-table steps in order.
 * It next loads the settings file or falls back to the factory box values, loads the added
 * settings beside it, and mirrors everything onto the panel. pressExitKey and onMainWindowClosing
 * both finish through endProgram, which closes the data log before the window system stops.
 */
#include "core/program_steps.h"

#include "core/added_settings_file.h"
#include "core/number_rules.h"
#include "core/settings_file.h"

namespace {

// The panel's factory texts of the AVE COUNT and trig level boxes (kFactoryAveCountText,
// kFactoryTrigLevelText) as numbers.
constexpr int32_t kFactoryAveCount = kDefaultAveCount;
constexpr double kFactoryTrigLevel = 2;

// A first start (no settings file yet) shows the boxes' factory texts rather than the record's
// zeros: a trig level of 0 would count at 50 %, whose lower threshold lies on a sine's peak.
void startFromFactoryTexts(InstrumentState& state) {
  state.AveCount = kFactoryAveCount;
  state.TrigLevel = kFactoryTrigLevel;
}

}  // namespace

void prepareRecord(InstrumentState& state) {
  // A value-initialised record is all zeros, so only these two non-zero starting values need
  // setting here.
  state.LevelPkpk = 1;
  state.SplitLength = 16384;
}

bool runStartupSequence(InstrumentState& state, WindowServices& panel, const StartupSteps& steps,
                        const std::string& settingsPath) {
  prepareRecord(state);
  panel.setBackColor(kRunLamp, kLampBlack);
  // A missing initDevices step is skipped. A failing one ends startup before any table is built or
  // settings read.
  if (steps.initDevices && !steps.initDevices()) return false;
  if (panel.programEnded()) return false;
  if (steps.initFft) steps.initFft();
  if (steps.buildWindowTable) steps.buildWindowTable();
  // Only a failed load sets the factory AVE COUNT 30 and trig level 2.
  if (!loadSettings(state, settingsPath)) startFromFactoryTexts(state);
  if (!settingsPath.empty()) {
    // The added functions' settings are saved at every change, not only at EXIT.
    const std::string addedPath = addedSettingsPath(settingsPath);
    // With an empty settingsPath this is skipped, and Added stays empty with every added function
    // off.
    state.Added = loadAddedSettings(addedPath);
    keepAddedSettingsIn(state.Added, addedPath);
  }
  applySettingsToPanel(state, panel);
  return true;
}

void applySettingsToPanel(const InstrumentState& state, WindowServices& panel) {
  if (state.AveFreqOn == 1) panel.setVisible(kAveFrIndicator, true);
  panel.setText(kAveCountBox, integerToText(state.AveCount).view());
  panel.setText(kFrequencyDisplay, state.FreqText.view());
  panel.setText(kLevelDisplay, state.LevelText.view());
  if (state.PeriodMode == 1) panel.setText(kFrequencyUnit, "ms");
  if (state.LockOn == 1) panel.setVisible(kLockIndicator, true);
  panel.setText(kCountingModeCaption, state.TraditionalMode != 0 ? "Traditional" : "FFT");
  // Uses the shared number-to-text rule, so a trig level of 2 shows as "2".
  panel.setText(kTrigLevelBox, realToText(state.TrigLevel).view());
  if (state.DbvUnits == 1) panel.setText(kLevelUnit, "dBV");
  if (state.RightChannel == 1) panel.setText(kChannelCaption, "Right");
  if (state.CalOn == 1) panel.setVisible(kCalIndicator, true);
  // Written after the Traditional/FFT caption, so LF mode replaces it.
  if (state.LowFreqMode == 1) panel.setText(kCountingModeCaption, "LF");
  if (state.LevelAve == 1) panel.setText(kLevelTypeCaption, "Ave V");
  // The level-type captions are written in order, so when several flags are set RMS wins over
  // pkpk, and pkpk over Ave V.
  if (state.LevelPkpk == 1) panel.setText(kLevelTypeCaption, "pkpk");
  if (state.LevelRms == 1) panel.setText(kLevelTypeCaption, "RMS");
  if (state.SmoothOn == 1) panel.setVisible(kSmoothIndicator, true);
  // dBV takes precedence: the mV unit is shown only when DbvUnits is 0.
  if (state.MilliVolts == 1 && state.DbvUnits == 0) panel.setText(kLevelUnit, "mV");
}

void pressExitKey(InstrumentState& state, WindowServices& panel, const std::string& settingsPath,
                  const std::function<void()>& stopCapture) {
  // After the program has ended, nothing is saved, stopped or closed.
  if (panel.programEnded()) return;
  if (!settingsPath.empty()) {
    // Settings are saved before any capture stops, whether capture runs or not.
    saveSettings(state, settingsPath);
    saveAddedSettings(state.Added, addedSettingsPath(settingsPath));
  }
  // While capture runs, it is stopped and the program ends at once. Otherwise only the main window
  // closes, and onMainWindowClosing then finds no capture to stop.
  if (state.WaveInHandle != 0) {
    if (stopCapture) stopCapture();
    endProgram(state, panel);
    return;
  }
  panel.closeMainWindow();
}

void onMainWindowClosing(InstrumentState& state, WindowServices& panel,
                         const std::function<void()>& stopCapture) {
  if (panel.programEnded() || state.WaveInHandle == 0) return;
  if (stopCapture) stopCapture();
  endProgram(state, panel);
}

void endProgram(InstrumentState& state, WindowServices& panel) {
  // The log is closed first because panel.endProgram stops every further handler.
  closeLogFile(state);
  panel.endProgram();
}

void closeLogFile(InstrumentState& state) {
  if (state.LogFile == nullptr) return;
  // The file is flushed and closed and the pointer cleared, so a second call does nothing.
  std::fflush(state.LogFile);
  std::fclose(state.LogFile);
  state.LogFile = nullptr;
}
