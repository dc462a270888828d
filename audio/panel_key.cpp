#include "audio/panel_key.h"

#include "audio/capture_restart.h"
#include "core/program_steps.h"
#include "counter/counter_keys.h"
#include "datalog/data_log.h"
#include "voltmeter/voltmeter_keys.h"

namespace {

void startCapture(CaptureControl* capture) {
  if (capture != nullptr) capture->startCapture();
}

void stopCapture(CaptureControl* capture) {
  if (capture != nullptr) capture->stopCapture();
}

// A counting-mode key after it has set its mode: capture restarts in the new mode.
void restartIn(CaptureControl* capture, WindowServices& panel) {
  if (capture != nullptr) restartCapture(*capture, panel);
}

}  // namespace

void pressPanelKey(PanelKey key, InstrumentState& state, WindowServices& panel,
                   CaptureControl* capture) {
  if (panel.programEnded()) return;
  switch (key) {
    case PanelKey::Traditional:
      pressTraditionalKey(state, panel);
      return restartIn(capture, panel);
    case PanelKey::Lf:
      pressLfKey(state, panel);
      return restartIn(capture, panel);
    case PanelKey::Fft:
      pressFftKey(state, panel);
      return restartIn(capture, panel);
    case PanelKey::HzMs:
      return pressHzMsKey(state, panel);
    case PanelKey::Start:
      return startCapture(capture);
    case PanelKey::Stop:
      return stopCapture(capture);
    case PanelKey::LeftRight:
      return pressLeftRightKey(state, panel);
    case PanelKey::StartLog:
      return pressStartLogKey(state, panel);
    case PanelKey::EndLog:
      return pressEndLogKey(state, panel);
    case PanelKey::Recall:
      return pressRecallKey(state, panel);
    case PanelKey::Cal:
      return pressCalKey(state, panel);
    case PanelKey::Reset:
      return pressResetKey(state, panel);
    case PanelKey::IntegerReadout:
      return pressIntegerReadoutKey(state);
    case PanelKey::AveFr:
      return pressAveFrKey(state, panel);
    case PanelKey::Lock:
      return pressLockKey(state, panel);
    case PanelKey::Pkpk:
      return pressPkpkKey(state, panel);
    case PanelKey::Rms:
      return pressRmsKey(state, panel);
    case PanelKey::Ave:
      return pressAveKey(state, panel);
    case PanelKey::Help:
      return panel.openHelpWindow();
    case PanelKey::Volts:
      return pressVoltsKey(state, panel);
    case PanelKey::Dbv:
      return pressDbvKey(state, panel);
    case PanelKey::Smooth:
      return pressSmoothKey(state, panel);
    case PanelKey::Exit:
      return pressExitKey(state, panel, state.SettingsPath.str(),
                          [capture] { stopCapture(capture); });
  }
}
