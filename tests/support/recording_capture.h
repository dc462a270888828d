#pragma once

#include <string>
#include <vector>

#include "audio/capture_control.h"
#include "core/instrument_state.h"

// A capture control that records the calls and keeps WaveInHandle as the real engine does:
// non-zero exactly while capturing.
class RecordingCapture : public CaptureControl {
 public:
  explicit RecordingCapture(InstrumentState& state) : state_(state) {}
  void startCapture() override {
    calls.push_back("start");
    state_.WaveInHandle = 1;
  }
  void stopCapture() override {
    calls.push_back("stop");
    state_.WaveInHandle = 0;
  }
  bool capturing() const override { return state_.WaveInHandle != 0; }

  std::vector<std::string> calls;

 private:
  InstrumentState& state_;
};
