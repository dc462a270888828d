#pragma once

#include <cstdint>

#include "audio/audio_input.h"
#include "audio/capture_control.h"
#include "core/instrument_state.h"
#include "core/window_services.h"

// How far the measurement has come, kept by whoever runs the cycles (the panel, the headless
// command): a query that needs a new reading waits for `completed` to pass the count it saw.
struct ReadingCount {
  uint64_t completed = 0;     // measurement cycles run to their end
  bool cycleRunning = false;  // a cycle is between its start and its end (at a yield point)
};

// What the remote commands reach: the record, the panel (the keys' captions and the edit
// boxes), start and stop of capture, the input devices and the count of readings.
struct RemoteInstrument {
  InstrumentState& state;
  WindowServices& panel;
  CaptureControl& capture;
  AudioInput& input;
  const ReadingCount& readings;
};
