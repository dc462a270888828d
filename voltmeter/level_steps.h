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

// Counts this cycle's reading for the level smoothing (SmoothCount + 1). The cycle counts it
// right before the frequency average, so that a key pressed at the average's yield point that
// restarts the smoothing leaves this cycle with nothing counted.
void countSmoothedReading(InstrumentState& state);

// Empties the smoothing: the next cycle's readout is its first reading.
void restartSmoothing(InstrumentState& state);
