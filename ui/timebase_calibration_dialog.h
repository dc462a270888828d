#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// What the calibration works on: the present reading and the stored correction of the
// selected input device.
struct TimebaseCalibrationTarget {
  std::function<std::string()> deviceName;
  // The present high-resolution reading in hertz of the sound card's clock; nothing without a
  // tone (or with high resolution off).
  std::function<std::optional<double>()> uncorrectedHertz;
  std::function<bool()> highResolutionOn;
  std::function<double()> storedPpm;
  // Stores a new clock error for the device (0 with Reset); false when it cannot be kept.
  std::function<bool(double ppm)> store;
  std::function<void()> reset;
};

// "Timebase calibration…": shows the present reading and the selected device's stored clock
// error, takes the true frequency of the signal being measured and stores the clock error it
// implies; Reset forgets it. A calibration without a tone, with a frequency that is no number,
// or one that implies more than +-1000 ppm is refused, and the dialog says why.
class TimebaseCalibrationDialog : public QDialog {
 public:
  TimebaseCalibrationDialog(TimebaseCalibrationTarget target, QWidget* parent = nullptr);

  // Calibrate with the true frequency typed in the box; the outcome shows in status().
  void calibrate();
  void resetCorrection();

  QLineEdit* trueFrequencyBox() const { return trueFrequency_; }
  QString status() const;
  QString storedText() const;
  QString readingText() const;

 private:
  void refresh();
  void say(const QString& text);

  TimebaseCalibrationTarget target_;
  QLabel* device_;
  QLabel* reading_;
  QLabel* stored_;
  QLineEdit* trueFrequency_;
  QLabel* status_;
  QTimer* refresher_;
};
