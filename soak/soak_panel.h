#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/instrument_state.h"
#include "support/fake_window_services.h"

// How often each mode, unit and setting was in force when a readout was shown.
struct SoakCoverage {
  int64_t fft = 0, lowFrequency = 0, traditional = 0;
  int64_t hertz = 0, milliseconds = 0, microseconds = 0, wholeNumber = 0;
  int64_t averaged = 0, locked = 0;
  int64_t volts = 0, millivolts = 0, dbv = 0;
  int64_t pkpk = 0, rms = 0, average = 0, smoothed = 0, calibrated = 0, rightChannel = 0;
  int64_t noFrequency = 0, noLevel = 0;
};

// The recording panel of the soak: every readout, as it is shown, is checked against the forms
// its settings allow at that moment (no yield point lies between composing a readout and
// showing it), and counted by the settings it was shown under.
class SoakPanel : public FakeWindowServices {
 public:
  explicit SoakPanel(const InstrumentState& state) : state_(state) {}

  // Checks start once the panel shows the instrument running (not the texts of startup).
  bool checking = false;
  SoakCoverage coverage;
  int64_t faultCount = 0;
  std::vector<std::string> faults;  // the first few, in words
  int64_t messageCount = 0;
  // Log lines written since the count was last set to 0: every line asks the time of day once.
  int64_t timeQueries = 0;

  void setText(PanelElement element, std::string_view text) override;
  TimeOfDay timeOfDay() override;
  void fault(const std::string& what);
  // Counts the message boxes, then forgets what the fake has recorded of boxes, prompts and
  // dialogs, so that a long run holds no growing record.
  void forgetRecords();

 private:
  void checkFrequency(std::string_view text);
  void checkLevel(std::string_view text);

  const InstrumentState& state_;
};
