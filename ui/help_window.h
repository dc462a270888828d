#pragma once

#include <QPointer>
#include <QWidget>

#include "audio/audio_input.h"
#include "core/instrument_state.h"
#include "ui/qt_window_services.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;

// The help and configuration window: the list of input devices to capture from (List1), an
// instruction (Label1) and the help text (Text1). A framed, resizable top-level window of its
// own, owned by no other window and not modal; its elements keep their places when it is
// resized. It deletes itself when closed. Every child carries its control name as its object
// name.
class Helpnow : public QWidget {
 public:
  // Builds the window and runs its load step: fills the device list (selecting DeviceId), then
  // writes the help text. The device list is registered with `services` as List1.
  Helpnow(AudioInput& input, InstrumentState& state, QtWindowServices& services);

  QListWidget* deviceList() const { return list1_; }
  QLabel* instruction() const { return label1_; }
  QPlainTextEdit* helpBox() const { return text1_; }

 private:
  void load(AudioInput& input, InstrumentState& state, QtWindowServices& services);

  QListWidget* list1_;
  QLabel* label1_;
  QPlainTextEdit* text1_;
};

// The Help key (Label30): creates the help window when none is open, then shows it and brings
// it forward. A closed window is gone; the next press builds a fresh one.
class HelpWindowOpener {
 public:
  HelpWindowOpener(AudioInput& input, InstrumentState& state, QtWindowServices& services);
  ~HelpWindowOpener();
  HelpWindowOpener(const HelpWindowOpener&) = delete;
  HelpWindowOpener& operator=(const HelpWindowOpener&) = delete;

  void open();
  // The open help window, or nullptr.
  Helpnow* window() const { return window_.data(); }

 private:
  AudioInput& input_;
  InstrumentState& state_;
  QtWindowServices& services_;
  QPointer<Helpnow> window_;
};
