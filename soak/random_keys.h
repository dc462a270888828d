#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>

#include "audio/capture_engine.h"
#include "audio/panel_key.h"
#include "core/instrument_state.h"
#include "soak/soak_panel.h"
#include "soak/synthesised_input.h"

// The operator and the world of the soak, acting at yield points as window events do: now and
// then a panel key (every key but EXIT and Help), a new text in the AVE COUNT or trig level box,
// a tick of the one-second timer, a device that fails or goes away for a while. Each act is
// checked where it has a promise to keep: a failing device stops capture with its message, a
// data log's file holds every line written to it.
class RandomKeys {
 public:
  RandomKeys(InstrumentState& state, SoakPanel& panel, CaptureEngine& engine,
             SynthesisedInput& input, uint64_t seed, std::string logFolder);

  // Runs at every yield point; a yield inside a key's own handling does nothing.
  void atYield();

  // Checks the file of the open data log, if any: the header, then one line, in its form, for
  // every line the log wrote.
  void checkOpenLog();

  int64_t keysPressed = 0;
  int64_t deviceFailures = 0;
  int64_t logsChecked = 0;
  int64_t logLinesChecked = 0;

 private:
  void pressKey();
  void press(PanelKey key);
  void startLog();
  void editBox(PanelElement box);
  void failDevice();
  void timerTick();
  std::string pick(std::initializer_list<const char*> choices);

  InstrumentState& state_;
  SoakPanel& panel_;
  CaptureEngine& engine_;
  SynthesisedInput& input_;
  std::mt19937_64 random_;
  std::string logFolder_;
  std::string openLog_;  // the file of the log started last, while it is open
  bool busy_ = false;
};
