#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/instrument_state.h"
#include "voltmeter/distortion_reading.h"

// The distortion meter's figures, in the order and with the names the command writes them:
// fundamental_hz, fundamental_v, thd_percent, thd_db, thdn_percent, thdn_db, sinad_db,
// thd_db_upper_bound (THD lies below it where harmonics are lost in the noise; thd_percent and
// thd_db are then empty), thdn_a_db and sinad_a_db (the residual A-weighted). A figure without
// a reading is empty.
inline constexpr int kDistortionFigureCount = 10;
using DistortionFigures = std::array<std::optional<double>, kDistortionFigureCount>;
inline constexpr std::array<std::string_view, kDistortionFigureCount> kDistortionFigureNames = {
    "fundamental_hz", "fundamental_v", "thd_percent",        "thd_db",    "thdn_percent",
    "thdn_db",        "sinad_db",      "thd_db_upper_bound", "thdn_a_db", "sinad_a_db"};
// The header the command's text output gives the same columns.
inline constexpr std::array<std::string_view, kDistortionFigureCount> kDistortionFigureTitles = {
    "Fundamental Hz", "Fundamental V", "THD %",    "THD dB",      "THD+N %",
    "THD+N dB",       "SINAD dB",      "THD < dB", "THD+N(A) dB", "SINAD(A) dB"};
enum DistortionFigure {
  kFundamentalHz,
  kFundamentalV,
  kThdPercent,
  kThdDb,
  kThdnPercent,
  kThdnDb,
  kSinadDb,
  kThdUpperBoundDb,
  kThdnADb,
  kSinadADb
};

DistortionFigures distortionFigures(const DistortionReading& reading, const InstrumentState& state);

// One figure as the readouts show it ("1000.02", "0.2499", "-40.00"), "----" when empty.
std::string distortionFigureText(const DistortionFigures& figures, int index);

// The readings as the spectrum window lists them, one line each: "THD H2-H10  1.0002 %
// -40.00 dB", or "THD H2-H10  < -85.00 dB" where harmonics are lost in the noise.
std::string distortionSummaryText(const DistortionFigures& figures,
                                  int lastHarmonic = kLastHarmonic);
