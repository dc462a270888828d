#pragma once

#include <optional>
#include <string_view>

#include "core/instrument_state.h"

// The readout patterns of the displays. The number is first written with at most 15 significant
// digits, then laid out: rounded half away from zero to the pattern's decimals, no leading
// zeros (nothing before the point when the integer part is 0), the point always present,
// trailing zeros of the fraction dropped, "-" before a negative number (with a point, also
// before one that rounds to 0: -0.004 in "#.##" is "-.").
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

// Zero completion of a laid-out readout: for each place from the end, 1 up to `places`, appends
// "0" when the point stands there, so that the readout shows `places` decimals ('2.' with 2
// places gives '2.00', '5.2' gives '5.20'). No zero goes before the point.
void completeWithZeros(ReadoutText& text, std::size_t places);
