#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <string>

#include "audio/audio_input.h"
#include "audio/high_resolution_counter.h"
#include "core/instrument_state.h"
#include "core/window_services.h"
#include "remote/remote_instrument.h"
#include "ui/front_panel.h"
#include "ui/timebase_calibration_dialog.h"

class QAction;
class QActionGroup;
class QLabel;

// The high-resolution frequency on the panel: its context-menu entries ("High-resolution
// frequency", "Gate time", "Timebase calibration…"), the gate's indicator in the display's free
// strip between the trig level and Ave count legends, its settings in the added functions'
// file, and the clock error of the selected input device applied to the counter.
class HighResolutionControls : public QObject, public HighResolutionSetting {
 public:
  HighResolutionControls(TavikCounter& panel, HighResolutionCounter& counter,
                         InstrumentState& state, WindowServices& services, AudioInput& input);

  // Shows and applies the settings the record holds (call once startup has read them).
  void applySettings();

  // What the operator picks in the menu (and the remote control sets).
  void setOn(bool on) override;
  void setGateIndex(int index);
  void setGateSeconds(double seconds) override;
  const HighResolutionCounter& counter() const override { return counter_; }
  TimebaseCalibrationDialog* openCalibration();

  QAction* onOffEntry() const { return onOff_; }
  QActionGroup* gateEntries() const { return gates_; }
  QAction* calibrationEntry() const { return calibration_; }
  QLabel* indicator() const { return indicator_; }

 private:
  void showIndicator();
  // Applies the stored clock error of the device that is selected now.
  void followDevice();

  TavikCounter& panel_;
  HighResolutionCounter& counter_;
  InstrumentState& state_;
  WindowServices& services_;
  AudioInput& input_;
  QAction* onOff_;
  QActionGroup* gates_;
  QAction* calibration_;
  QLabel* indicator_;
  QPointer<TimebaseCalibrationDialog> dialog_;
  QTimer deviceWatch_;
  int followedDevice_ = -1;
  std::string deviceName_;
};
