#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "response/sweep_design.h"

// One frequency of a measured response. A harmonic whose frequency lies above the swept band
// was not measured: its value, and THD when the second harmonic was not measured, is NaN.
struct ResponseRow {
  double frequencyHz = 0;
  double magnitudeDb = 0;
  double phaseDeg = 0;                  // with the latency taken out
  std::array<double, 4> harmonicDbc{};  // H2 .. H5 over the fundamental
  double thdDb = 0;                     // the measured harmonics together, over the fundamental
};

struct ResponseTable {
  double latencySeconds = 0;  // the pure delay from stimulus to recording
  double clockOffsetPpm = 0;  // how much faster the recording's clock ran than the stimulus's
  std::vector<ResponseRow> rows;
};

struct ResponseSettings {
  int pointsPerOctave = 24;
  int smoothingFraction = 0;  // average over 1/N octave around each point; 0 for none
};

// The response of the device a recording of the sweep went through: the recording's own, or,
// with a reference (the same sweep recorded before the device), the measured over the
// reference, so that what both share (the sound card's response and latency) falls out. The
// latency and the recording's clock offset come from the recording (from the reference, when
// there is one). Nothing, with `error` set, for a recording shorter than the sweep and half the
// silence after it, or silent.
std::optional<ResponseTable> analyseResponse(const SweepDesign& design,
                                             std::span<const double> measured,
                                             std::span<const double> reference,
                                             const ResponseSettings& settings, std::string& error);
