#include "ui/panel_generator.h"

#include <QColor>
#include <QPalette>
#include <string>

#include "audio/generator_player_settings.h"
#include "ui/panel_menu.h"

namespace {

// The indicator's place in the display window: on the row of the boxes, between the remote
// control's indicator and the high-resolution indicator.
constexpr int kIndicatorX = 210, kIndicatorY = 82, kIndicatorWidth = 30, kIndicatorHeight = 17;

}  // namespace

PanelGenerator::PanelGenerator(GeneratorPlayer& player, InstrumentState& state,
                               WindowServices& services, QWidget& display)
    : QObject(&display),
      player_(player),
      state_(state),
      services_(services),
      indicator_(new QLabel(&display)) {
  indicator_->setObjectName(QStringLiteral("GeneratorIndicator"));
  indicator_->setText(QStringLiteral("Gen"));
  indicator_->setGeometry(kIndicatorX, kIndicatorY, kIndicatorWidth, kIndicatorHeight);
  QPalette palette = indicator_->palette();
  palette.setColor(QPalette::WindowText, QColor(224, 224, 224));
  palette.setColor(QPalette::Window, Qt::black);
  indicator_->setPalette(palette);
  indicator_->setAutoFillBackground(true);
  indicator_->hide();
  player_.setObserver(this);
}

PanelGenerator::~PanelGenerator() {
  player_.setObserver(nullptr);
  delete window_.data();
}

void PanelGenerator::applySettings() {
  applying_ = true;
  applyGeneratorSettings(state_.Added, player_);
  followedDevice_ = player_.device();
  applying_ = false;
  generatorChanged();
}

void PanelGenerator::addToMenu(PanelMenu& menu, QWidget* windowParent) {
  menu.addAction(QStringLiteral("Generator\u2026"),
                 [this, windowParent] { openWindow(windowParent); });
}

GeneratorWindow* PanelGenerator::openWindow(QWidget* parent) {
  if (window_.isNull()) {
    window_ = new GeneratorWindow(player_, parent);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setCalibrationHandler([this](std::optional<double> volts) { keepCalibration(volts); });
  }
  window_->refresh();
  window_->show();
  window_->raise();
  window_->activateWindow();
  return window_;
}

void PanelGenerator::generatorChanged() {
  if (applying_) return;
  followDevice();
  indicator_->setVisible(player_.on());
  keepGeneratorSettings(state_.Added, player_);
  if (!window_.isNull()) window_->refresh();
}

void PanelGenerator::generatorFailed(std::string_view reason) {
  services_.messageBox("The generator stopped: " + std::string(reason), MessageIcon::Warning,
                       "Generator");
}

void PanelGenerator::keepCalibration(std::optional<double> volts) {
  const std::string device = player_.output().deviceName(player_.device()).value_or("");
  if (device.empty()) return;
  keepOutputCalibration(state_.Added, device, volts);
  player_.setCalibration(volts);
}

void PanelGenerator::followDevice() {
  if (player_.device() == followedDevice_) return;
  followedDevice_ = player_.device();
  const std::string device = player_.output().deviceName(player_.device()).value_or("");
  player_.setCalibration(keptOutputCalibration(state_.Added, device));
}
