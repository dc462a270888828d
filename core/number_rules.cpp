/*
 * Implements the instrument's number conversions. textToNumber runs NumberScanner to collect the
 * longest leading decimal number with blanks removed, parses it with from_chars, and uses
 * leadingExponent to tell an underflow from an overflow. Both integer conversions share one
 * rounding template, and the to-text functions write with to_chars into a fixed-capacity
 * NumberText.
 */
#include "core/number_rules.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The nearest integer of the type, halves to the even neighbour; empty when the value is not
// finite or out of the type's range (a NaN fails both comparisons).
template <typename Integer>
std::optional<Integer> roundToInteger(double value) {
  // nearbyint uses the current rounding mode, to-nearest-even by default: 2.5 gives 2 and 3.5
  // gives 4.
  const double rounded = std::nearbyint(value);
  // For int16_t, 32767.4 rounds to 32767 and fits, while 32767.6 rounds to 32768 and is refused.
  if (!(rounded >= std::numeric_limits<Integer>::min() &&
        rounded <= std::numeric_limits<Integer>::max())) {
    return std::nullopt;
  }
  return static_cast<Integer>(rounded);
}

bool isIgnored(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Collects the longest leading number of the text, ignored characters dropped.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}

  std::string scan() {
    std::string out;
    char c = 0;
    // A '+' is consumed but not copied, so only a minus sign reaches the parsed text.
    if (peek(c) && (c == '+' || c == '-')) {
      if (c == '-') out.push_back('-');
      advance();
    }
    bool point = false;
    int digits = 0;
    // A second '.' ends the number, so "1.2.3" gives "1.2". Because peek skips blanks, "1 2" reads
    // as 12.
    while (peek(c) && (isDigit(c) || (c == '.' && !point))) {
      point = point || c == '.';
      digits += isDigit(c) ? 1 : 0;
      out.push_back(c);
      advance();
    }
    // A sign or a point without any digit ("-", ".") gives the empty string, which textToNumber
    // reads as 0.
    if (digits == 0) return std::string();
    scanExponent(out);
    return out;
  }

 private:
  void scanExponent(std::string& out) {
    char c = 0;
    if (!peek(c) || (c != 'e' && c != 'E')) return;
    // An 'e' without digits after it is not part of the number: "5e" and "5e+" read as 5, since
    // the position rewinds to the 'e'.
    const std::size_t saved = pos_;
    std::string exponent = "e";
    advance();
    if (peek(c) && (c == '+' || c == '-')) {
      exponent.push_back(c);
      advance();
    }
    bool any = false;
    while (peek(c) && isDigit(c)) {
      exponent.push_back(c);
      any = true;
      advance();
    }
    if (any) {
      out += exponent;
    } else {
      pos_ = saved;
    }
  }

  // Skips ignored characters before looking, so a blank between any two characters of the number
  // is invisible.
  bool peek(char& c) {
    while (pos_ < text_.size() && isIgnored(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return false;
    c = text_[pos_];
    return true;
  }
  void advance() { ++pos_; }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Decimal exponent of the number's leading digit, to tell overflow from underflow.
long leadingExponent(const std::string& number) {
  long exponent = 0;
  const std::size_t e = number.find_first_of("eE");
  if (e != std::string::npos) {
    const std::string_view digits(number.c_str() + e + 1);
    // Digit reading stops once the value reaches 100000, so a huge exponent still lands far
    // outside a double's range without overflowing long.
    std::size_t start = (digits[0] == '+' || digits[0] == '-') ? 1 : 0;
    long value = 0;
    for (std::size_t i = start; i < digits.size() && value < 100000; ++i) {
      value = value * 10 + (digits[i] - '0');
    }
    exponent = digits[0] == '-' ? -value : value;
  }
  const std::string_view mantissa(number.c_str(), e == std::string::npos ? number.size() : e);
  long intDigits = 0;
  long leadingFractionZeros = 0;
  bool point = false;
  bool seenNonZero = false;
  for (char c : mantissa) {
    if (c == '.') {
      point = true;
    } else if (isDigit(c)) {
      if (c != '0') seenNonZero = true;
      if (!point && seenNonZero) ++intDigits;
      if (point && !seenNonZero) ++leadingFractionZeros;
    }
  }
  // "123.4e5" has three integer digits, giving 5 + 3 - 1 = 7. "0.005e-400" has two zeros after the
  // point, giving -400 - 2 - 1 = -403.
  return intDigits > 0 ? exponent + intDigits - 1 : exponent - leadingFractionZeros - 1;
}

}  // namespace

std::optional<double> textToNumber(std::string_view text) {
  const std::string number = NumberScanner(text).scan();
  // Text without a leading number reads 0 rather than failing.
  if (number.empty()) return 0.0;
  const char* first = number.c_str();
  const char* last = first + number.size();
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // "1e-400" underflows and reads 0, while "1e400" overflows and is refused.
    if (leadingExponent(number) < 0) return 0.0;  // too small: reads as zero
    return std::nullopt;                          // too large for a double
  }
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  // -0.0 compares equal to 0.0, so "-0" reads as plain 0.
  return value == 0.0 ? 0.0 : value;
}

std::optional<int32_t> toInt32(double value) {
  return roundToInteger<int32_t>(value);
}

std::optional<int16_t> toInt16(double value) {
  return roundToInteger<int16_t>(value);
}

NumberText realToText(double value) {
  NumberText text{};
  // Zero, including -0, writes "0". NaN and the infinities get fixed words.
  if (value == 0.0 || !std::isfinite(value)) {
    text.assign(value == 0.0 ? "0" : (std::isnan(value) ? "NaN" : (value > 0 ? "Inf" : "-Inf")));
    return text;
  }
  char buffer[40];
  const auto [ptr, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  // On failure the returned text stays empty.
  if (ec != std::errc()) return text;
  for (char* p = buffer; p != ptr; ++p) {
    if (*p == 'e') *p = 'E';
  }
  text.assign(std::string_view(buffer, static_cast<std::size_t>(ptr - buffer)));
  return text;
}

NumberText integerToText(int64_t value) {
  NumberText text{};
  char buffer[24];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec == std::errc())
    text.assign(std::string_view(buffer, static_cast<std::size_t>(ptr - buffer)));
  return text;
}
