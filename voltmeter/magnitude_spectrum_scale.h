#pragma once

#include <optional>
#include <string_view>

#include "core/instrument_state.h"

// How the distortion meter's levels read: in dBV (and V) relative to the calibration while CAL
// is on, in dBFS (0 dBFS: a full-scale sine) while it is off. Volts are on the voltmeter's RMS
// scale, so a sine reads the same figure here as on the level readout.
struct SpectrumScale {
  bool calibrated = false;
  double voltsPerUnit = 0;  // volts of one sample unit rms, after calibration
  double dbOffset = 0;      // added to 20 log10(rms in sample units)
  std::string_view unit() const { return calibrated ? "dBV" : "dBFS"; }
};

SpectrumScale spectrumScale(const InstrumentState& state);

// The level of an rms figure in sample units, squared, in the scale's decibels; empty for 0.
std::optional<double> levelDb(double rmsSquared, const SpectrumScale& scale);
// An rms level in sample units as volts on the voltmeter's scale (calibrated while CAL is on);
// empty where calibration gives no figure (CAL with a reference of 0).
std::optional<double> levelVolts(double rms, const InstrumentState& state);
