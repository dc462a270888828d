#include "core/readout_pattern.h"

#include <charconv>
#include <cmath>

namespace {

int decimalsOf(ReadoutPattern pattern) {
  switch (pattern) {
    case ReadoutPattern::Whole:
      return 0;
    case ReadoutPattern::OneDecimal:
      return 1;
    case ReadoutPattern::TwoDecimals:
      return 2;
    case ReadoutPattern::ThreeDecimals:
      return 3;
  }
  return 0;
}

// The 15 significant digits of a positive finite value and the place of its decimal point:
// value = 0.d0 d1 ... d14 * 10^point.
struct Digits {
  char digit[15];
  int point;
};

Digits significantDigits(double magnitude) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
  Digits d{};
  int n = 0;
  const char* p = buffer;
  for (; p != result.ptr && *p != 'e'; ++p) {
    if (*p != '.') d.digit[n++] = *p;
  }
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, exponent);
  d.point = exponent + 1;
  return d;
}

}  // namespace

std::optional<ReadoutText> formatReadout(double value, ReadoutPattern pattern) {
  if (!std::isfinite(value)) return std::nullopt;
  const int decimals = decimalsOf(pattern);
  const bool negative = value < 0;
  // Digits of the rounded result; place i has the value 10^(point - 1 - i).
  char kept[340];
  int point = 0;
  int count = 0;
  if (value != 0.0) {
    const Digits d = significantDigits(std::fabs(value));
    point = d.point;
    count = point + decimals;  // places kept: all integer places and `decimals` fraction places
    if (count > static_cast<int>(sizeof kept) - 1) return std::nullopt;
    const bool roundUp = count >= 0 && count < 15 && d.digit[count] >= '5';
    if (count < 0) count = 0;
    for (int i = 0; i < count; ++i) kept[i] = i < 15 ? d.digit[i] : '0';
    if (roundUp) {
      int i = count - 1;
      while (i >= 0 && kept[i] == '9') kept[i--] = '0';
      if (i >= 0) {
        ++kept[i];
      } else {  // carried past the first digit: one more integer place
        for (int j = count; j > 0; --j) kept[j] = kept[j - 1];
        kept[0] = '1';
        ++count;
        ++point;
      }
    }
  }
  // Drop the trailing zeros of the fraction; a result of 0 loses its sign.
  const int intPlaces = point > 0 ? point : 0;
  int fractionPlaces = count - point;
  while (fractionPlaces > 0) {
    const int i = point + fractionPlaces - 1;
    if (i >= 0 && kept[i] != '0') break;
    --fractionPlaces;
  }
  bool nonZero = false;
  for (int i = 0; i < count; ++i) nonZero = nonZero || kept[i] != '0';

  ReadoutText text{};
  bool ok = true;
  if (negative && nonZero) ok = ok && text.push_back('-');
  // Integer part without leading zeros.
  bool leading = true;
  for (int i = 0; i < intPlaces && i < count; ++i) {
    if (leading && kept[i] == '0') continue;
    leading = false;
    ok = ok && text.push_back(kept[i]);
  }
  if (pattern == ReadoutPattern::Whole) return ok ? std::optional<ReadoutText>(text) : std::nullopt;
  ok = ok && text.push_back('.');
  for (int place = 0; place < fractionPlaces; ++place) {
    const int i = point + place;  // index of this fraction place in `kept`
    ok = ok && text.push_back(i >= 0 ? kept[i] : '0');
  }
  if (!ok) return std::nullopt;
  return text;
}

void completeWithZeros(ReadoutText& text, std::size_t places) {
  for (std::size_t fromEnd = 1; fromEnd <= places; ++fromEnd) {
    if (text.size() >= fromEnd && text.view()[text.size() - fromEnd] == '.') text.push_back('0');
  }
}
