#pragma once

#include <optional>
#include <string_view>

#include "core/instrument_state.h"

// The readout patterns of the displays. The number is first written with at most 15 significant
// digits, then laid out: rounded half away from zero to the pattern's decimals, no leading
// zeros (nothing before the point when the integer part is 0), the point always present,
// trailing zeros of the fraction dropped, "-" before a negative number.
enum class ReadoutPattern {
  Whole,         // "###": the empty text when the value rounds to 0
  OneDecimal,    // "###.#"
  TwoDecimals,   // "###.##" and "#.##"
  ThreeDecimals  // "#.###"
};

using ReadoutText = FixedText<kReadoutTextCapacity>;

// What a display shows when a cycle has no numeric reading for it (the period of 0 Hz, dBV of
// no level, a calibration reference of 0, nothing smoothed yet).
inline constexpr std::string_view kNoReadingText = "----";

// Empty when the value is not finite or its text would not fit a readout.
std::optional<ReadoutText> formatReadout(double value, ReadoutPattern pattern);
