#pragma once

#include <cstdint>

#include "core/instrument_state.h"

// What the input device is given: its format, and the header of the one capture buffer.

// The capture rate: 11025 samples/s in LF mode, 44100 otherwise.
uint32_t captureRate(const InstrumentState& state);

// 16-bit stereo PCM at the given rate.
WaveFormatRecord stereoWaveFormat(uint32_t samplesPerSec);

// The header that hands SampleBuffer over: elements 0..8191 (16384 bytes), not yet done.
WaveHeaderRecord sampleBufferHeader(InstrumentState& state);
