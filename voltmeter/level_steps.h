#pragma once

#include "core/instrument_state.h"
#include "core/window_services.h"

// The voltmeter's steps of the measurement cycle.

// AVE and RMS sums over frames 1..8190 of the selected channel, right after the extremes.
void sumLevels(InstrumentState& state);

// LevelValue in volts from the selected level type.
void computeLevelValue(InstrumentState& state);

// Calibration, smoothing, units: LevelValue, LevelText, Label23 and Label37.
void composeLevelReadout(InstrumentState& state, WindowServices& panel);
