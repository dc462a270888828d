#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "audio/capture_control.h"
#include "core/instrument_state.h"
#include "ui/panel_menu.h"
#include "ui/qt_window_services.h"

// The instrument's front panel, the main window: a frameless 610 x 307 window showing the
// faceplate picture, with an invisible hot spot over every drawn key, the readouts, captions,
// indicators and run lamp in the display window, the two edit boxes, the drag strip over the
// title line and the one-second timer Timer1. Every child carries its control name as its
// object name ("Label15", "Text2", ...).
//
// The panel owns nothing of the measurement: it holds the record, the window services and the
// capture control it is given, and each key presses itself through pressPanelKey
// (audio/panel_key.h). The keys are reached from the keyboard too: Tab walks them in the
// faceplate's reading order, Space or Enter presses the one with the focus, and F1, F5, Esc and
// Ctrl+Q press Help, START, STOP and EXIT; each key and readout has an accessible name. Without a
// capture control (nullptr) the keys that start or stop capture do only their other work. EXIT
// saves the settings to settingsPath.
class TavikCounter : public QWidget {
  Q_OBJECT

 public:
  TavikCounter(InstrumentState& state, QtWindowServices& services, CaptureControl* capture,
               std::string settingsPath, QWidget* parent = nullptr);

  // The panel's fonts "Arial" and "MS Sans Serif" drawn with Liberation Sans, which has the
  // same metrics. The constructor installs them; calling again changes nothing.
  static void installFontSubstitutes();

  // The context menu, where the functions without a faceplate key add their entries.
  PanelMenu& menu() { return menu_; }

  // What names the input in use, for the readouts' tooltips; empty when none is chosen.
  void setInputNamer(std::function<std::string()> inputName);

  // The readings as the clipboard takes them: "1001.3 Hz, 682.0 mV pk-pk" (Ctrl+C).
  QString readingsText() const;

 signals:
  // The Help key (Label30): the help and configuration window should open.
  void helpRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Closing by EXIT or by the system: stops capture and ends the program when capture runs;
  // never saves the settings.
  void closeEvent(QCloseEvent* event) override;
  // A right-click outside the edit boxes (which keep their own text menu) opens the context
  // menu, when it has entries.
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Names the input in use in the readouts' tooltips as they are asked for.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildDisplay();
  void buildEditBoxes();
  void buildKeys();
  void buildShortcuts();
  void describeReadouts();
  QString labelText(PanelElement element) const;
  QWidget* elementWidget(PanelElement element) const;

  InstrumentState& state_;
  QtWindowServices& services_;
  CaptureControl* capture_;
  QPixmap faceplate_;
  QPixmap faceplate2x_;
  QTimer timer1_;
  PanelMenu menu_{this};
  std::function<std::string()> inputName_;
};
