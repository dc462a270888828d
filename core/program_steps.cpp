#include "core/program_steps.h"

#include "core/added_settings_file.h"
#include "core/number_rules.h"
#include "core/settings_file.h"

namespace {

// The panel's factory texts of the AVE COUNT and trig level boxes.
constexpr int32_t kFactoryAveCount = kDefaultAveCount;
constexpr double kFactoryTrigLevel = 2;

// A first start (no settings file yet) shows the boxes' factory texts rather than the record's
// zeros: a trig level of 0 would count at 50 %, whose lower threshold lies on a sine's peak.
void startFromFactoryTexts(InstrumentState& state) {
  state.AveCount = kFactoryAveCount;
  state.TrigLevel = kFactoryTrigLevel;
}

}  // namespace

bool runStartupSequence(InstrumentState& state, WindowServices& panel, const StartupSteps& steps,
                        const std::string& settingsPath) {
  state.LevelPkpk = 1;
  state.SplitLength = 16384;
  panel.setBackColor(PanelElement::Label2, kLampBlack);
  if (steps.initDevices && !steps.initDevices()) return false;
  if (panel.programEnded()) return false;
  if (steps.initFft) steps.initFft();
  if (steps.buildWindowTable) steps.buildWindowTable();
  if (!loadSettings(state, settingsPath)) startFromFactoryTexts(state);
  if (!settingsPath.empty()) state.Added = loadAddedSettings(addedSettingsPath(settingsPath));
  applySettingsToPanel(state, panel);
  return true;
}

void applySettingsToPanel(const InstrumentState& state, WindowServices& panel) {
  using E = PanelElement;
  if (state.AveFreqOn == 1) panel.setVisible(E::Label34, true);
  panel.setText(E::Text2, integerToText(state.AveCount).view());
  panel.setText(E::Label36, state.FreqText.view());
  panel.setText(E::Label37, state.LevelText.view());
  if (state.PeriodMode == 1) panel.setText(E::Label1, "ms");
  if (state.LockOn == 1) panel.setVisible(E::Label6, true);
  panel.setText(E::Label5, state.TraditionalMode != 0 ? "Traditional" : "FFT");
  panel.setText(E::Text3, realToText(state.TrigLevel).view());
  if (state.DbvUnits == 1) panel.setText(E::Label23, "dBV");
  if (state.RightChannel == 1) panel.setText(E::Label4, "Right");
  if (state.CalOn == 1) panel.setVisible(E::Label9, true);
  if (state.LowFreqMode == 1) panel.setText(E::Label5, "LF");
  if (state.LevelAve == 1) panel.setText(E::Label7, "Ave V");
  if (state.LevelPkpk == 1) panel.setText(E::Label7, "pkpk");
  if (state.LevelRms == 1) panel.setText(E::Label7, "RMS");
  if (state.SmoothOn == 1) panel.setVisible(E::Label8, true);
  if (state.MilliVolts == 1 && state.DbvUnits == 0) panel.setText(E::Label23, "mV");
}

void pressExitKey(InstrumentState& state, WindowServices& panel, const std::string& settingsPath,
                  const std::function<void()>& stopCapture) {
  if (panel.programEnded()) return;
  if (!settingsPath.empty()) {
    saveSettings(state, settingsPath);
    saveAddedSettings(state.Added, addedSettingsPath(settingsPath));
  }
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
  closeLogFile(state);
  panel.endProgram();
}

void closeLogFile(InstrumentState& state) {
  if (state.LogFile == nullptr) return;
  std::fflush(state.LogFile);
  std::fclose(state.LogFile);
  state.LogFile = nullptr;
}
