#pragma once

#include <string_view>

#include "core/instrument_state.h"
#include "datalog/trend_ring.h"

// The trend's reading of the cycle just ended, taken at `seconds`: the frequency the counter
// shows (the average while AVE Fr is on) in Hz and the level the voltmeter shows in V, after
// calibration; NaN for a readout that shows no reading.
TrendReading cycleTrendReading(const InstrumentState& state, double seconds);

// What kind of level the voltmeter reads, for the trend's level axis: "pk-pk", "RMS" or "AVE".
std::string_view levelTypeName(const InstrumentState& state);
