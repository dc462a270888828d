#pragma once

#include <optional>

#include "audio/high_resolution_counter.h"
#include "core/instrument_state.h"

// The readings of the last measurement cycle in SI units at full precision: what the two
// displays show, before they round it. Empty where there is no reading: the frequency and the
// period also when the selected channel carried no signal, whatever the display keeps showing
// (in silence the FFT counter repeats its last reading).
struct CycleReading {
  std::optional<double> frequencyHz;  // the average while AVE Fr is on
  std::optional<double> periodS;      // of that frequency; none at 0 Hz
  std::optional<double> levelV;       // by the selected level type, calibrated and smoothed
  std::optional<double> levelDbv;     // of that level; none for a level of 0
};

// The least peak-to-peak span, in sample units, of a selected channel that carries a signal:
// below it (about -78 dB of full scale) the input is taken for silent.
inline constexpr int32_t kLeastSignalPeakToPeak = 8;

// Whether the selected channel of the last cycle's buffer (its channel arrays, which only the
// cycle writes) spans at least kLeastSignalPeakToPeak.
bool signalPresent(const InstrumentState& state);

// With a high-resolution counter that is on, the frequency and period are its reading (none
// when it finds no tone), as the display shows them.
CycleReading cycleReading(const InstrumentState& state,
                          const HighResolutionCounter* highResolution = nullptr);
