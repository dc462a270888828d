#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <string_view>

#include "audio/generator_player.h"
#include "core/instrument_state.h"
#include "core/window_services.h"
#include "ui/generator_window.h"

class PanelMenu;

// The generator on the panel: "Generator…" in the context menu opening its window, the "Gen"
// indicator in the display while it plays, the window's last settings and each output device's
// calibration in the added functions' file, and a message when the output device stops. Off at
// every start.
class PanelGenerator : public QObject, private GeneratorPlayerObserver {
 public:
  // `display`: the panel, which holds the indicator.
  PanelGenerator(GeneratorPlayer& player, InstrumentState& state, WindowServices& services,
                 QWidget& display);
  ~PanelGenerator() override;

  // Gives the player the settings the record holds (call once startup has read them).
  void applySettings();

  void addToMenu(PanelMenu& menu, QWidget* windowParent);
  // Opens the window (the one already open, raised).
  GeneratorWindow* openWindow(QWidget* parent);

  QLabel* indicator() const { return indicator_; }

 private:
  void generatorChanged() override;
  void generatorFailed(std::string_view reason) override;
  void keepCalibration(std::optional<double> volts);
  // The calibration kept for the device chosen now, applied when the device changed.
  void followDevice();

  GeneratorPlayer& player_;
  InstrumentState& state_;
  WindowServices& services_;
  QLabel* indicator_;
  QPointer<GeneratorWindow> window_;
  int followedDevice_ = -1;
  bool applying_ = false;
};
