#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "audio/generator_player.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

// The generator's window: waveform, frequency, level (dBFS, or volts rms once the output device
// is calibrated), channels, output device with its calibration, and on/off. Every change goes
// to the player at once; refresh() shows the player's state after a change made elsewhere (a
// remote command, a failure). A change the player refuses is told on the window's last line.
class GeneratorWindow : public QWidget {
  Q_OBJECT

 public:
  GeneratorWindow(GeneratorPlayer& player, QWidget* parent = nullptr);

  // Shows what the player holds; fills the device list again.
  void refresh();

  // The calibration the operator enters for the chosen device (none: not calibrated).
  void setCalibrationHandler(std::function<void(std::optional<double>)> handler) {
    calibrationChanged_ = std::move(handler);
  }

  QComboBox* waveformBox() const { return waveform_; }
  QDoubleSpinBox* frequencyBox() const { return frequency_; }
  QDoubleSpinBox* levelBox() const { return level_; }
  QComboBox* unitBox() const { return unit_; }
  QComboBox* channelsBox() const { return channels_; }
  QComboBox* deviceBox() const { return device_; }
  QDoubleSpinBox* calibrationBox() const { return calibration_; }
  QPushButton* onOffButton() const { return onOff_; }
  QLabel* problemLine() const { return problem_; }

 private:
  void changeSignal();
  void changeUnit(int index);
  void changeDevice(int index);
  void changeCalibration(double volts);
  void toggle(bool on);
  void showProblem(const std::string& problem);

  GeneratorPlayer& player_;
  std::function<void(std::optional<double>)> calibrationChanged_;
  QComboBox* waveform_;
  QDoubleSpinBox* frequency_;
  QDoubleSpinBox* level_;
  QComboBox* unit_;
  QComboBox* channels_;
  QComboBox* device_;
  QDoubleSpinBox* calibration_;
  QPushButton* onOff_;
  QLabel* problem_;
};
