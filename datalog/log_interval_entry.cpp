#include "datalog/log_interval_entry.h"

#include "core/number_rules.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Skips the digits at pos; returns how many there were.
std::size_t skipDigits(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  return pos - start;
}

// True when the text, from its first character to its last, is one decimal number.
bool isWholeDecimalNumber(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  std::size_t digits = skipDigits(text, pos);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    digits += skipDigits(text, pos);
  }
  if (digits == 0) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (skipDigits(text, pos) == 0) return false;
  }
  return pos == text.size();
}

}  // namespace

std::optional<int32_t> readLogIntervalEntry(std::string_view entry) {
  const std::string_view number = trimBlanks(entry);
  if (!isWholeDecimalNumber(number)) return std::nullopt;
  // The text is one number with nothing around it, so the edit-box rule reads exactly it
  // (and tells a number too large for a double from one that underflows to 0).
  const std::optional<double> value = textToNumber(number);
  if (!value) return std::nullopt;
  return toInt32(*value);
}
