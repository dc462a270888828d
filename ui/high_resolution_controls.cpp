#include "ui/high_resolution_controls.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <iterator>

#include "audio/high_resolution_settings.h"
#include "counter/frequency_steps.h"
#include "counter/high_resolution_readout.h"
#include "ui/window_placement.h"

namespace {

// The free strip of the display between the trig level and Ave count legends.
constexpr int kIndicatorX = 262;
constexpr int kIndicatorY = 82;
constexpr int kIndicatorWidth = 100;
constexpr int kIndicatorHeight = 17;
constexpr int kDeviceWatchMs = 1000;

int gateIndex(double seconds) {
  for (int i = 0; i < static_cast<int>(std::size(kHighResolutionGates)); ++i) {
    if (kHighResolutionGates[i] == seconds) return i;
  }
  return 1;
}

}  // namespace

HighResolutionControls::HighResolutionControls(TavikCounter& panel, HighResolutionCounter& counter,
                                               InstrumentState& state, WindowServices& services,
                                               AudioInput& input)
    : QObject(&panel),
      panel_(panel),
      counter_(counter),
      state_(state),
      services_(services),
      input_(input),
      onOff_(panel.menu().addCheckable(QStringLiteral("High-resolution frequency"), false,
                                       [this](bool on) { setOn(on); })),
      gates_(panel.menu().addChoices(
          QStringLiteral("Gate time"),
          {QStringLiteral("0.1 s"), QStringLiteral("1 s"), QStringLiteral("10 s")}, 1,
          [this](int index) { setGateIndex(index); })),
      calibration_(panel.menu().addAction(QStringLiteral("Timebase calibration…"),
                                          [this] { openCalibration(); })),
      indicator_(new QLabel(&panel)) {
  // The indicator looks like the display's other legends.
  const auto* legend = panel.findChild<QLabel*>(QStringLiteral("Label38"));
  indicator_->setObjectName(QStringLiteral("HiResIndicator"));
  indicator_->setGeometry(kIndicatorX, kIndicatorY, kIndicatorWidth, kIndicatorHeight);
  indicator_->setTextFormat(Qt::PlainText);
  indicator_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  if (legend != nullptr) {
    indicator_->setFont(legend->font());
    indicator_->setPalette(legend->palette());
  }
  indicator_->setAutoFillBackground(true);
  indicator_->hide();

  deviceWatch_.setInterval(kDeviceWatchMs);
  connect(&deviceWatch_, &QTimer::timeout, this, [this] { followDevice(); });
  deviceWatch_.start();
}

void HighResolutionControls::applySettings() {
  applyHighResolutionSettings(state_.Added, counter_);
  onOff_->setChecked(counter_.on());
  gates_->actions().at(gateIndex(counter_.gateSeconds()))->setChecked(true);
  followedDevice_ = -1;
  followDevice();
  showIndicator();
}

void HighResolutionControls::setOn(bool on) {
  counter_.setOn(on);
  keepHighResolutionSettings(state_.Added, counter_);
  onOff_->setChecked(on);
  showIndicator();
  if (!on && !services_.programEnded()) {
    // The counter's own reading comes back at once, not only with the next cycle.
    composeFrequencyReadout(state_, services_);
    services_.setText(PanelElement::Label36, state_.FreqText.view());
  }
}

void HighResolutionControls::setGateIndex(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kHighResolutionGates))) return;
  counter_.setGateSeconds(kHighResolutionGates[index]);
  keepHighResolutionSettings(state_.Added, counter_);
  gates_->actions().at(index)->setChecked(true);
  showIndicator();
}

void HighResolutionControls::setGateSeconds(double seconds) {
  if (isHighResolutionGate(seconds)) setGateIndex(gateIndex(seconds));
}

void HighResolutionControls::showIndicator() {
  indicator_->setText(QString::fromUtf8(highResolutionIndicator(counter_.gateSeconds()).data()));
  indicator_->setVisible(counter_.on());
}

void HighResolutionControls::followDevice() {
  if (state_.DeviceId == followedDevice_) return;
  followedDevice_ = state_.DeviceId;
  deviceName_ = input_.deviceName(state_.DeviceId).value_or(std::string());
  counter_.setClockErrorPpm(keptClockError(state_.Added, deviceName_));
}

TimebaseCalibrationDialog* HighResolutionControls::openCalibration() {
  followDevice();
  if (dialog_ == nullptr) {
    TimebaseCalibrationTarget target{
        .deviceName = [this] { return deviceName_.empty() ? std::string("(none)") : deviceName_; },
        .uncorrectedHertz = [this] { return counter_.uncorrectedHertz(); },
        .highResolutionOn = [this] { return counter_.on(); },
        .storedPpm = [this] { return counter_.clockErrorPpm(); },
        .store =
            [this](double ppm) {
              if (!keepClockError(state_.Added, deviceName_, ppm)) return false;
              counter_.setClockErrorPpm(ppm);
              return true;
            },
        .reset =
            [this] {
              forgetClockError(state_.Added, deviceName_);
              counter_.setClockErrorPpm(0);
            },
    };
    dialog_ = new TimebaseCalibrationDialog(std::move(target), &panel_);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->adjustSize();
    placeWindow(*dialog_, &state_.Added, "window.timebase_calibration");
  }
  dialog_->show();
  dialog_->raise();
  return dialog_;
}
