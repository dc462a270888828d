#include "counter/high_resolution_readout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kMicrosecondsFrom = 1000.0;  // the counter's own rule for the period's unit
constexpr int kMostDigits = 15;

// `value` with `digits` significant digits; a value that rounds up to the next power of ten
// keeps the digit count ("9999.99996" with 8 gives "10000.000").
std::optional<ReadoutText> significant(double value, int digits) {
  int whole = static_cast<int>(std::floor(std::log10(value))) + 1;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int decimals = std::max(digits - whole, 0);
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    if (n <= 0 || n >= static_cast<int>(sizeof buffer)) return std::nullopt;
    const std::string_view text(buffer, static_cast<std::size_t>(n));
    const std::size_t point = text.find('.');
    if (decimals > 0 && std::strtod(buffer, nullptr) >= std::pow(10.0, whole)) {
      ++whole;  // rounded up into one more whole digit
      continue;
    }
    ReadoutText out{};
    if (!out.assign(text)) return std::nullopt;
    if (point == std::string_view::npos && !out.push_back('.')) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

}  // namespace

std::optional<HighResolutionText> highResolutionText(double hertz, int digits, bool period) {
  if (!(std::isfinite(hertz) && hertz > 0) || digits < 1 || digits > kMostDigits) {
    return std::nullopt;
  }
  if (!period) {
    const auto text = significant(hertz, digits);
    if (!text) return std::nullopt;
    return HighResolutionText{*text, "Hz"};
  }
  const bool micro = hertz >= kMicrosecondsFrom;
  const auto text = significant((micro ? 1e6 : 1e3) / hertz, digits);
  if (!text) return std::nullopt;
  return HighResolutionText{*text, micro ? "us" : "ms"};
}

std::string_view highResolutionIndicator(double gateSeconds) {
  if (gateSeconds < 0.5) return "HiRes 0.1s";
  if (gateSeconds < 5) return "HiRes 1s";
  return "HiRes 10s";
}
