#pragma once

#include "core/instrument_state.h"
#include "core/window_services.h"

// The voltmeter's steps of the measurement cycle.

// AVE and RMS sums over frames 1..8190 of the selected channel, right after the extremes.
void sumLevels(InstrumentState& state);

// LevelValue in volts from the selected level type (PKPK when a settings file selects none).
void computeLevelValue(InstrumentState& state);

// Calibration, smoothing, units: LevelValue, LevelVolts, LevelText, Label23 and Label37. A level
// without a numeric reading shows kNoReadingText.
void composeLevelReadout(InstrumentState& state, WindowServices& panel);

// Empties the smoothing: the next cycle's readout is its first reading.
void restartSmoothing(InstrumentState& state);
