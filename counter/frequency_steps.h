#pragma once

#include "core/instrument_state.h"
#include "core/window_services.h"
#include "counter/audio_fft.h"

// The frequency counter's steps of the measurement cycle, in the order the cycle runs them.
// A step that passes a yield point returns false when the program ended there; the cycle then
// returns at once.

// FFT mode: windowing of the selected channel, transform, peak search, bin to hertz.
void measureFftFrequency(InstrumentState& state, AudioFFT& fft);

// Traditional mode: FreqValue = 0, a yield point, pulse counting, count to hertz.
bool measurePulseFrequency(InstrumentState& state, WindowServices& panel);

// AVE COUNT from Text2, the averaging window with its yield point, autolock, running average.
bool averageFrequency(InstrumentState& state, WindowServices& panel);

// FreqText and the unit caption Label1 (the display Label36 is shown later by the cycle).
void composeFrequencyReadout(InstrumentState& state, WindowServices& panel);
