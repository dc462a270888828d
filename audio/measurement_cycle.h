#pragma once

#include "core/instrument_state.h"
#include "core/window_services.h"
#include "counter/audio_fft.h"

// One measurement cycle on the filled SampleBuffer: channel split, trigger level, extremes,
// level sums, thresholds, frequency, averaging, readouts, level, data-log line. Returns false
// when the program ended at one of its yield points (no further step ran).
bool runMeasurementCycle(InstrumentState& state, AudioFFT& fft, WindowServices& panel);
