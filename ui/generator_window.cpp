#include "ui/generator_window.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <array>
#include <cmath>

namespace {

// The level box in the unit chosen: dBFS from -200 to 0, or volts rms up to the calibration's.
void setLevelRange(QDoubleSpinBox& box, const GeneratorPlayer& player) {
  if (player.unit() == LevelUnit::Volts && player.calibration()) {
    box.setRange(*player.calibration() * 1e-10, *player.calibration());
    box.setDecimals(6);
    box.setSingleStep(0.01);
    box.setSuffix(QStringLiteral(" V"));
  } else {
    box.setRange(kLowestLevelDbfs, kHighestLevelDbfs);
    box.setDecimals(2);
    box.setSingleStep(1);
    box.setSuffix(QStringLiteral(" dBFS"));
  }
}

}  // namespace

GeneratorWindow::GeneratorWindow(GeneratorPlayer& player, QWidget* parent)
    : QWidget(parent, Qt::Window),
      player_(player),
      waveform_(new QComboBox(this)),
      frequency_(new QDoubleSpinBox(this)),
      level_(new QDoubleSpinBox(this)),
      unit_(new QComboBox(this)),
      channels_(new QComboBox(this)),
      device_(new QComboBox(this)),
      calibration_(new QDoubleSpinBox(this)),
      onOff_(new QPushButton(QStringLiteral("Output on"), this)),
      problem_(new QLabel(this)) {
  setObjectName(QStringLiteral("GeneratorWindow"));
  setWindowTitle(QStringLiteral("Generator"));
  waveform_->addItems({QStringLiteral("Sine"), QStringLiteral("Square"), QStringLiteral("Triangle"),
                       QStringLiteral("White noise"), QStringLiteral("Pink noise"),
                       QStringLiteral("Two-tone SMPTE 60 Hz + 7 kHz"),
                       QStringLiteral("Two-tone CCIF 19 kHz + 20 kHz")});
  frequency_->setRange(0.001, GeneratorPlayer::kFallbackSampleRate / 2.0 - 1);
  frequency_->setDecimals(3);
  frequency_->setSuffix(QStringLiteral(" Hz"));
  frequency_->setKeyboardTracking(false);
  level_->setKeyboardTracking(false);
  unit_->addItems({QStringLiteral("dBFS"), QStringLiteral("V rms")});
  channels_->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Both"),
                       QStringLiteral("Both, right inverted")});
  calibration_->setRange(0, 1000);
  calibration_->setDecimals(4);
  calibration_->setSuffix(QStringLiteral(" V"));
  calibration_->setSpecialValueText(QStringLiteral("not calibrated"));
  calibration_->setKeyboardTracking(false);
  onOff_->setCheckable(true);
  problem_->setWordWrap(true);

  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Waveform"), waveform_);
  form->addRow(QStringLiteral("Frequency"), frequency_);
  form->addRow(QStringLiteral("Level"), level_);
  form->addRow(QStringLiteral("Level unit"), unit_);
  form->addRow(QStringLiteral("Channels"), channels_);
  form->addRow(QStringLiteral("Output device"), device_);
  form->addRow(QStringLiteral("0 dBFS reads"), calibration_);
  form->addRow(onOff_);
  form->addRow(problem_);

  connect(waveform_, &QComboBox::currentIndexChanged, this, [this] { changeSignal(); });
  connect(frequency_, &QDoubleSpinBox::valueChanged, this, [this] { changeSignal(); });
  connect(level_, &QDoubleSpinBox::valueChanged, this, [this] { changeSignal(); });
  connect(channels_, &QComboBox::currentIndexChanged, this, [this] { changeSignal(); });
  connect(unit_, &QComboBox::currentIndexChanged, this, &GeneratorWindow::changeUnit);
  connect(device_, &QComboBox::currentIndexChanged, this, &GeneratorWindow::changeDevice);
  connect(calibration_, &QDoubleSpinBox::valueChanged, this, &GeneratorWindow::changeCalibration);
  connect(onOff_, &QPushButton::toggled, this, &GeneratorWindow::toggle);
  refresh();
}

void GeneratorWindow::refresh() {
  const QSignalBlocker blocks[] = {QSignalBlocker(waveform_),    QSignalBlocker(frequency_),
                                   QSignalBlocker(level_),       QSignalBlocker(unit_),
                                   QSignalBlocker(channels_),    QSignalBlocker(device_),
                                   QSignalBlocker(calibration_), QSignalBlocker(onOff_)};
  const GeneratorSettings& settings = player_.settings();
  waveform_->setCurrentIndex(choiceIndex(kGeneratorWaveforms, settings.waveform));
  frequency_->setValue(settings.frequencyHz);
  const bool tone = settings.waveform == Waveform::Sine || settings.waveform == Waveform::Square ||
                    settings.waveform == Waveform::Triangle;
  frequency_->setEnabled(tone);
  setLevelRange(*level_, player_);
  level_->setValue(player_.levelInUnit().value_or(settings.levelDbfs));
  unit_->setCurrentIndex(player_.unit() == LevelUnit::Volts ? 1 : 0);
  unit_->setEnabled(player_.calibration().has_value());
  channels_->setCurrentIndex(choiceIndex(kGeneratorChannelChoices, settings.channels));
  AudioOutput& output = player_.output();
  device_->clear();
  for (int i = 0; i < output.deviceCount(); ++i) {
    device_->addItem(QString::fromStdString(
        output.deviceName(i).value_or(std::string("(unnamed output device)"))));
  }
  device_->setCurrentIndex(player_.device());
  calibration_->setValue(player_.calibration().value_or(0));
  onOff_->setChecked(player_.on());
  onOff_->setText(player_.on() ? QStringLiteral("Output off") : QStringLiteral("Output on"));
}

void GeneratorWindow::changeSignal() {
  GeneratorSettings settings = player_.settings();
  settings.waveform =
      kGeneratorWaveforms[static_cast<std::size_t>(std::max(0, waveform_->currentIndex()))];
  settings.frequencyHz = frequency_->value();
  settings.channels =
      kGeneratorChannelChoices[static_cast<std::size_t>(std::max(0, channels_->currentIndex()))];
  const auto dbfs = player_.dbfsOf(level_->value());
  if (dbfs) settings.levelDbfs = std::clamp(*dbfs, kLowestLevelDbfs, kHighestLevelDbfs);
  showProblem(player_.change(settings));
}

void GeneratorWindow::changeUnit(int index) {
  player_.setUnit(index == 1 ? LevelUnit::Volts : LevelUnit::Dbfs);
  refresh();
}

void GeneratorWindow::changeDevice(int index) {
  player_.setDevice(index);
  refresh();
}

void GeneratorWindow::changeCalibration(double volts) {
  if (calibrationChanged_) calibrationChanged_(volts > 0 ? std::optional(volts) : std::nullopt);
  refresh();
}

void GeneratorWindow::toggle(bool on) {
  std::string error;
  if (on) {
    player_.turnOn(error);
  } else {
    player_.turnOff();
  }
  showProblem(error);
  refresh();
}

void GeneratorWindow::showProblem(const std::string& problem) {
  problem_->setText(QString::fromStdString(problem));
}
