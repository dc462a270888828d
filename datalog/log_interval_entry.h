#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The entry of the "Log Interval" prompt as whole seconds. The whole entry, blanks and tabs
// around it aside, must be one decimal number: an optional sign, digits with at most one "."
// as decimal point, an optional exponent ("e" or "E", an optional sign, digits). The number is
// rounded to the nearest integer, halves to the even neighbour. Empty when the entry is not
// such a number (an empty entry, Cancel, letters, "12abc") or does not fit 32 bits.
std::optional<int32_t> readLogIntervalEntry(std::string_view entry);
