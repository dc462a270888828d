#pragma once

#include "core/instrument_state.h"

// The captured buffer made ready for measuring, as the measurement cycle does first: the two
// channels apart, then the selected channel's extremes, span and trigger thresholds.

// Frames 0..(SplitLength - 4) / 2 of the interleaved buffer into the two channel arrays; with
// 16384 that is frames 0..8190.
void splitChannels(InstrumentState& state);

// The selected channel's extremes over frames 1..8190. They start from what the previous cycle
// left in SampleMax and SampleMin (its HalfSpan), so a strong signal that stops decays by halves
// rather than at once.
void findExtremes(InstrumentState& state);

// PeakToPeak, HalfSpan and the traditional counter's thresholds at TrigLevel percent, each kept
// when it does not fit.
void computeThresholds(InstrumentState& state);
