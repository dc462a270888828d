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

// The digits of a value rounded to the pattern's decimals: kept[0..count) where place i has the
// value 10^(point - 1 - i).
struct RoundedDigits {
  char kept[340];
  int count = 0;
  int point = 0;
};

// Adds one unit in the last kept place; a carry past the first digit adds an integer place.
void carryOne(RoundedDigits& r) {
  int i = r.count - 1;
  while (i >= 0 && r.kept[i] == '9') r.kept[i--] = '0';
  if (i >= 0) {
    ++r.kept[i];
    return;
  }
  for (int j = r.count; j > 0; --j) r.kept[j] = r.kept[j - 1];
  r.kept[0] = '1';
  ++r.count;
  ++r.point;
}

// The 15 significant digits of a positive magnitude, rounded half away from zero to `decimals`
// places; false when the result has more places than a readout can hold.
bool roundDigits(double magnitude, int decimals, RoundedDigits& r) {
  if (magnitude == 0.0) return true;
  const Digits d = significantDigits(magnitude);
  r.point = d.point;
  const int places = r.point + decimals;  // all integer places and `decimals` fraction places
  if (places > static_cast<int>(sizeof r.kept) - 1) return false;
  const bool roundUp = places >= 0 && places < 15 && d.digit[places] >= '5';
  r.count = places > 0 ? places : 0;
  for (int i = 0; i < r.count; ++i) r.kept[i] = i < 15 ? d.digit[i] : '0';
  if (roundUp) carryOne(r);
  return true;
}

// The fraction places left once the trailing zeros are dropped.
int fractionPlaces(const RoundedDigits& r) {
  int places = r.count - r.point;
  while (places > 0) {
    const int i = r.point + places - 1;
    if (i >= 0 && r.kept[i] != '0') break;
    --places;
  }
  return places;
}

bool roundsToZero(const RoundedDigits& r) {
  for (int i = 0; i < r.count; ++i) {
    if (r.kept[i] != '0') return false;
  }
  return true;
}

// The sign, the integer part without leading zeros, then with a pattern that has a point the
// point and the fraction. A pattern with a point shows "-" for every negative value, also one
// that rounds to 0 ("-." for -0.001 in "#.##"); "###" shows nothing for a value that rounds to 0.
bool layOut(const RoundedDigits& r, bool negative, ReadoutPattern pattern, ReadoutText& text) {
  const bool whole = pattern == ReadoutPattern::Whole;
  bool ok = true;
  if (negative && (!whole || !roundsToZero(r))) ok = text.push_back('-');
  const int intPlaces = r.point > 0 ? r.point : 0;
  bool leading = true;
  for (int i = 0; i < intPlaces && i < r.count; ++i) {
    if (leading && r.kept[i] == '0') continue;
    leading = false;
    ok = ok && text.push_back(r.kept[i]);
  }
  if (whole) return ok;
  ok = ok && text.push_back('.');
  const int places = fractionPlaces(r);
  for (int place = 0; place < places; ++place) {
    const int i = r.point + place;  // index of this fraction place in `kept`
    ok = ok && text.push_back(i >= 0 ? r.kept[i] : '0');
  }
  return ok;
}

}  // namespace

std::optional<ReadoutText> formatReadout(double value, ReadoutPattern pattern) {
  if (!std::isfinite(value)) return std::nullopt;
  RoundedDigits rounded;
  if (!roundDigits(std::fabs(value), decimalsOf(pattern), rounded)) return std::nullopt;
  ReadoutText text{};
  if (!layOut(rounded, value < 0, pattern, text)) return std::nullopt;
  return text;
}

void completeWithZeros(ReadoutText& text, std::size_t places) {
  for (std::size_t fromEnd = 1; fromEnd <= places; ++fromEnd) {
    if (text.size() >= fromEnd && text.view()[text.size() - fromEnd] == '.') text.push_back('0');
  }
}
