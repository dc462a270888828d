#pragma once

#include "core/instrument_state.h"
#include "core/window_services.h"
#include "counter/audio_fft.h"

// The frequency counter's steps of the measurement cycle, in the order the cycle runs them.
// A step that passes a yield point returns false when the program ended there; the cycle then
// returns at once.

// FFT mode's windowing: frames 1..8160 of the selected channel weighted by window entries
// 2..16320 into FftInput. The product of a 16-bit sample and a single-precision weight is exact
// in double precision; a product beyond the 16-bit range (a sample near full scale where the
// weight exceeds 1) is clipped to it, so every position holds this buffer's sample, never one of
// an earlier buffer.
void windowSamples(InstrumentState& state);

// FFT mode: windowing of the selected channel (clipped to 16 bits), transform, the bin of the
// largest power in 2..8160 (PeakBin kept in silence), bin to hertz.
void measureFftFrequency(InstrumentState& state, AudioFFT& fft);

// Traditional mode: FreqValue = 0, a yield point, pulse counting over the signal frames 1..4095
// of the selected channel, count to hertz.
bool measurePulseFrequency(InstrumentState& state, WindowServices& panel);

// AVE COUNT from Text2 (a changed count restarts the average), the averaging window with its
// yield point, autolock, running average.
bool averageFrequency(InstrumentState& state, WindowServices& panel);

// FreqText and the unit caption Label1 (the display Label36 is shown later by the cycle). A
// readout without a value (the period of 0 Hz) is kNoReadingText.
void composeFrequencyReadout(InstrumentState& state, WindowServices& panel);
