#include "remote/scpi_number.h"

#include <charconv>
#include <cmath>

#include "remote/scpi_error.h"
#include "remote/scpi_header.h"

namespace {

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

struct Multiplier {
  std::string_view prefix;
  double factor;
};

// The multipliers of units, as bench instruments read them: M is milli, MA mega.
constexpr Multiplier kMultipliers[] = {
    {"", 1},     {"EX", 1e18}, {"PE", 1e15}, {"T", 1e12},  {"G", 1e9},   {"MA", 1e6},  {"K", 1e3},
    {"M", 1e-3}, {"U", 1e-6},  {"N", 1e-9},  {"P", 1e-12}, {"F", 1e-15}, {"A", 1e-18},
};

// The factor of a unit text for the rule's unit; empty when it is another quantity's.
std::optional<double> unitFactor(std::string_view suffix, std::string_view unit) {
  if (suffix.empty()) return 1.0;
  if (sameLetters(unit, "PCT") && suffix == "%") return 1.0;
  // "MHZ" is megahertz on every counter, not millihertz.
  if (sameLetters(unit, "HZ") && sameLetters(suffix, "MHZ")) return 1e6;
  for (const Multiplier& m : kMultipliers) {
    if (suffix.size() != m.prefix.size() + unit.size()) continue;
    if (sameLetters(suffix.substr(0, m.prefix.size()), m.prefix) &&
        sameLetters(suffix.substr(m.prefix.size()), unit)) {
      return m.factor;
    }
  }
  return std::nullopt;
}

std::optional<double> namedValue(std::string_view word, const ScpiNumberRule& rule) {
  if (scpiKeywordMatches("MINimum", word)) return rule.min;
  if (scpiKeywordMatches("MAXimum", word)) return rule.max;
  if (scpiKeywordMatches("DEFault", word)) return rule.def;
  return std::nullopt;
}

std::optional<double> decimalValue(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

ScpiNumber readScpiNumber(const ScpiParameter& parameter, const ScpiNumberRule& rule) {
  if (parameter.kind == ScpiParameterKind::Word) {
    const auto value = namedValue(parameter.text, rule);
    if (!value) return {0, scpi_error::kIllegalParameterValue};
    return {*value, 0};
  }
  if (parameter.kind != ScpiParameterKind::Number) return {0, scpi_error::kDataType};
  if (!parameter.suffix.empty() && rule.unit.empty()) return {0, scpi_error::kSuffixNotAllowed};
  const auto factor = unitFactor(parameter.suffix, rule.unit);
  if (!factor) return {0, scpi_error::kInvalidSuffix};
  const auto number = decimalValue(parameter.text);
  if (!number) return {0, scpi_error::kDataOutOfRange};  // too large for a double
  const double value = *number * *factor;
  if (!std::isfinite(value) || value < rule.min || value > rule.max) {
    return {0, scpi_error::kDataOutOfRange};
  }
  return {value, 0};
}

std::optional<bool> readScpiBoolean(const ScpiParameter& parameter) {
  if (parameter.kind == ScpiParameterKind::Word) {
    if (scpiKeywordMatches("ON", parameter.text)) return true;
    if (scpiKeywordMatches("OFF", parameter.text)) return false;
    return std::nullopt;
  }
  if (parameter.kind != ScpiParameterKind::Number || !parameter.suffix.empty()) {
    return std::nullopt;
  }
  const auto value = decimalValue(parameter.text);
  if (!value) return std::nullopt;
  return std::nearbyint(*value) != 0;
}

std::optional<std::size_t> readScpiChoice(const ScpiParameter& parameter,
                                          std::span<const std::string_view> keywords) {
  if (parameter.kind != ScpiParameterKind::Word) return std::nullopt;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (scpiKeywordMatches(keywords[i], parameter.text)) return i;
  }
  return std::nullopt;
}
