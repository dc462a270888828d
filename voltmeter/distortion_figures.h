#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/instrument_state.h"
#include "voltmeter/distortion_reading.h"

// The distortion meter's seven figures, in the order and with the names the command writes
// them: fundamental_hz, fundamental_v, thd_percent, thd_db, thdn_percent, thdn_db, sinad_db.
// A figure without a reading is empty.
inline constexpr int kDistortionFigureCount = 7;
using DistortionFigures = std::array<std::optional<double>, kDistortionFigureCount>;
inline constexpr std::array<std::string_view, kDistortionFigureCount> kDistortionFigureNames = {
    "fundamental_hz", "fundamental_v", "thd_percent", "thd_db",
    "thdn_percent",   "thdn_db",       "sinad_db"};

DistortionFigures distortionFigures(const DistortionReading& reading, const InstrumentState& state);

// One figure as the readouts show it ("1000.02", "0.2499", "-40.00"), "----" when empty.
std::string distortionFigureText(const DistortionFigures& figures, int index);

// The readings as the spectrum window lists them, one line each: "THD  1.0002 %  -40.00 dB".
std::string distortionSummaryText(const DistortionFigures& figures);
