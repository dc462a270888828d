#pragma once

#include <cstdint>

#include "core/instrument_state.h"

// The format the input device is opened with: 16-bit stereo PCM at the given rate.
WaveFormatRecord stereoWaveFormat(uint32_t samplesPerSec);
