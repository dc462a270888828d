#pragma once

#include "core/instrument_state.h"

// The analysis window that FFT-mode measurement multiplies into the samples: entry i of
// WindowTable (i = 1..16384) is 0.54 - 0.54 * cos(6.28318 * i / 16384) in single precision,
// rising from about 0 to 1.08 at entry 8192 and back. Entry 0 is left as it is (0 from startup).
// Built once at startup, right after the transform's tables.
void BuildWindowTable(InstrumentState& state);
