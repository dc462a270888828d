/*
 * Decides whether a displayed text has a form the readout rules allow. Frequency and level checks
 * choose the number of decimals and whether a sign is allowed from the mode and unit, then defer
 * to the fraction and integer-part tests.
 */
#include "soak/readout_forms.h"

#include <cstddef>

namespace {

constexpr std::string_view kNoReading = "----";

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits with no leading zero; the empty text too.
bool isIntegerPart(std::string_view text) {
  // Even a lone "0" fails, so a zero whole part shows as empty: "" or ".0".
  if (!text.empty() && text.front() == '0') return false;
  for (char c : text) {
    if (!isDigit(c)) return false;
  }
  return true;
}

}  // namespace

bool isWholeReadout(std::string_view text) {
  return isIntegerPart(text);
}

bool isFractionReadout(std::string_view text, int decimals, bool signAllowed) {
  // The sign goes before the point is sought, so "-.00" passes with an empty integer part.
  if (signAllowed && !text.empty() && text.front() == '-') text.remove_prefix(1);
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return false;
  const std::string_view fraction = text.substr(point + 1);
  if (fraction.size() != static_cast<std::size_t>(decimals)) return false;
  for (char c : fraction) {
    if (!isDigit(c)) return false;
  }
  return isIntegerPart(text.substr(0, point));
}

bool isFrequencyReadout(std::string_view text, bool period, bool wholeNumber) {
  if (period && text == kNoReading) return true;
  if (wholeNumber) return isWholeReadout(text);
  // A period keeps two decimals and a frequency one; neither takes a sign.
  return isFractionReadout(text, period ? 2 : 1, false);
}

bool isFrequencyUnit(std::string_view unit, bool period) {
  return period ? (unit == "ms" || unit == "us") : unit == "Hz";
}

bool isLevelReadout(std::string_view text, std::string_view unit) {
  if (text == kNoReading) return true;
  if (unit == "V") return isFractionReadout(text, 3, false);
  if (unit == "mV") return isFractionReadout(text, 1, false);
  if (unit == "dBV") return isFractionReadout(text, 2, true);
  return false;
}

bool isLevelUnit(std::string_view unit) {
  return unit == "V" || unit == "mV" || unit == "dBV";
}
