#pragma once

#include <optional>

#include "core/instrument_state.h"

// The readings of the last measurement cycle in SI units at full precision: what the two
// displays show, before they round it. Empty where the display shows no reading.
struct CycleReading {
  std::optional<double> frequencyHz;  // the average while AVE Fr is on
  std::optional<double> periodS;      // of that frequency; none at 0 Hz
  std::optional<double> levelV;       // by the selected level type, calibrated and smoothed
  std::optional<double> levelDbv;     // of that level; none for a level of 0
};

CycleReading cycleReading(const InstrumentState& state);
