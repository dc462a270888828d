// The edit boxes' text-to-number rule and the log interval entry on any text, each against a
// plain reference: the number's grammar walked as a table of states, the value read by the C
// library's strtod, and for texts of digits alone, the digits summed up by hand.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/number_rules.h"
#include "datalog/log_interval_entry.h"
#include "fuzz/fuzz_target.h"

namespace {

// The states of the number's grammar: [sign] (digits ["." digits] | "." digits) [e [sign]
// digits]. Accepting: a mantissa with a digit, or a complete exponent.
enum State {
  Start,
  Signed,
  Whole,
  BarePoint,
  Fraction,
  ExponentMark,
  ExponentSign,
  Exponent,
  Dead
};

bool accepting(State s) {
  return s == Whole || s == Fraction || s == Exponent;
}

State step(State s, char c) {
  const bool digit = c >= '0' && c <= '9';
  const bool sign = c == '+' || c == '-';
  const bool mark = c == 'e' || c == 'E';
  switch (s) {
    case Start:
      return sign ? Signed : digit ? Whole : c == '.' ? BarePoint : Dead;
    case Signed:
      return digit ? Whole : c == '.' ? BarePoint : Dead;
    case Whole:
      return digit ? Whole : c == '.' ? Fraction : mark ? ExponentMark : Dead;
    case BarePoint:
      return digit ? Fraction : Dead;
    case Fraction:
      return digit ? Fraction : mark ? ExponentMark : Dead;
    case ExponentMark:
      return sign ? ExponentSign : digit ? Exponent : Dead;
    case ExponentSign:
    case Exponent:
      return digit ? Exponent : Dead;
    case Dead:
      break;
  }
  return Dead;
}

// The length of the longest leading part of `text` that is a number (0: none).
std::size_t longestNumber(std::string_view text) {
  State s = Start;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < text.size() && s != Dead; ++i) {
    s = step(s, text[i]);
    if (accepting(s)) longest = i + 1;
  }
  return longest;
}

// strtod's reading of a number text; empty when the number is too large for a double.
std::optional<double> strtodValue(const std::string& number) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(number.c_str(), &end);
  fuzzCheck(end == number.c_str() + number.size(), "the reference did not read all of " + number);
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

std::string shown(std::optional<double> value) {
  return value ? std::string(realToText(*value).view()) : std::string("(none)");
}

void checkTextToNumber(std::string_view text) {
  std::string kept;  // blanks, tabs and line feeds are ignored wherever they stand
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n') kept.push_back(c);
  }
  const std::string number = kept.substr(0, longestNumber(kept));
  const std::optional<double> expected = number.empty() ? 0.0 : strtodValue(number);
  const std::optional<double> got = textToNumber(text);

  const std::string what = "textToNumber of \"" + number + "\" gave " + shown(got) +
                           ", the reference " + shown(expected);
  fuzzCheck(got.has_value() == expected.has_value(), what);
  if (!got) return;
  fuzzCheck(std::isfinite(*got), what);
  fuzzCheck(*got == *expected, what);
  fuzzCheck(!(*got == 0 && std::signbit(*got)), "textToNumber gave -0 for \"" + number + "\"");
}

std::string_view trimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Nearest whole number, halves to the even one, without the rounding mode of the machine.
double roundHalfEven(double value) {
  const double below = std::floor(value);
  const double part = value - below;
  if (part < 0.5) return below;
  if (part > 0.5) return below + 1;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

void checkLogIntervalEntry(std::string_view text) {
  std::optional<int32_t> expected;
  const std::string entry(trimBlanks(text));
  if (!entry.empty() && longestNumber(entry) == entry.size()) {
    if (const std::optional<double> value = strtodValue(entry)) {
      const double whole = roundHalfEven(*value);
      if (whole >= std::numeric_limits<int32_t>::min() &&
          whole <= std::numeric_limits<int32_t>::max()) {
        expected = static_cast<int32_t>(whole);
      }
    }
  }
  const std::optional<int32_t> got = readLogIntervalEntry(text);
  const auto shownInt = [](std::optional<int32_t> v) {
    return v ? std::to_string(*v) : std::string("(none)");
  };
  fuzzCheck(got == expected, "the log interval entry \"" + entry + "\" gave " + shownInt(got) +
                                 ", the reference " + shownInt(expected));
}

// A text of digits alone, short enough to sum up exactly in 64 bits.
void checkPlainDigits(std::string_view text) {
  if (text.empty() || text.size() > 18) return;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return;
    value = value * 10 + (c - '0');
  }
  const std::optional<double> number = textToNumber(text);
  fuzzCheck(number && *number == static_cast<double>(value),
            "textToNumber of the digits " + std::string(text) + " gave " + shown(number));
  const std::optional<int32_t> interval = readLogIntervalEntry(text);
  const bool fits = value <= std::numeric_limits<int32_t>::max();
  fuzzCheck(fits ? interval == static_cast<int32_t>(value) : !interval,
            "the log interval entry of the digits " + std::string(text) + " is wrong");
}

}  // namespace

void fuzzNumberRules(FuzzInput input) {
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  checkTextToNumber(text);
  checkLogIntervalEntry(text);
  checkPlainDigits(text);
}

TAVIK_FUZZ_ENTRY(fuzzNumberRules)
