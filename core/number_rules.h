#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"

// The instrument's rules for turning texts into numbers and numbers into texts. Every rule
// uses "." as the decimal point whatever the user's locale says.

// Text-to-number rule (the edit boxes): blanks, tabs and line feeds anywhere are ignored; the
// value is the longest leading part that forms a decimal number (sign, digits with at most one
// ".", optional exponent). A text that does not begin with a number reads 0. Empty result only
// when the number is too large for a double (the caller keeps its old value).
std::optional<double> textToNumber(std::string_view text);

// Number-to-integer rule: nearest integer, halves to the even neighbour. Empty when the value is
// not finite or does not fit the target.
std::optional<int32_t> toInt32(double value);
std::optional<int16_t> toInt16(double value);

// Number-to-text rule for real numbers: the shortest text of at most 15 significant digits,
// "." as decimal point, no trailing zeros, no point for a whole number, exponent form
// ("2.5E+20", "1E-300") for very large or small magnitudes.
using NumberText = FixedText<31>;
NumberText realToText(double value);

// Number-to-text rule for integers: decimal digits, "-" when negative.
NumberText integerToText(int64_t value);
