#pragma once

#include "core/instrument_state.h"
#include "core/window_services.h"
#include "counter/audio_fft.h"

// The frequency counter's steps of the measurement cycle, in the order the cycle runs them.
// A step that passes a yield point returns false when the program ended there; the cycle then
// returns at once.

// FFT mode: windowing of the selected channel (clipped to 16 bits), transform, the bin of the
// largest power in 2..8160 (PeakBin kept in silence), bin to hertz.
void measureFftFrequency(InstrumentState& state, AudioFFT& fft);

// Traditional mode: FreqValue = 0, a yield point, pulse counting over the signal frames 1..4095
// of the selected channel, count to hertz.
bool measurePulseFrequency(InstrumentState& state, WindowServices& panel);

// AVE COUNT from Text2 (a changed count restarts the average), the averaging window with its
// yield point, autolock, running average. Between counting the reading and wrapping the ring
// slot it also advances SmoothCount by one, the level smoothing's count of this cycle, before
// the yield point.
bool averageFrequency(InstrumentState& state, WindowServices& panel);

// FreqText and the unit caption Label1 (the display Label36 is shown later by the cycle). A
// readout without a value (the period of 0 Hz) is kNoReadingText.
void composeFrequencyReadout(InstrumentState& state, WindowServices& panel);
