#include "generator/generator_signal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// A finite decimal number with nothing before or after it.
std::optional<double> wholeReal(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::vector<std::string_view> fieldsOf(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t colon = text.find(':');
    fields.push_back(text.substr(0, colon));
    if (colon == std::string_view::npos) return fields;
    text.remove_prefix(colon + 1);
  }
}

// The text in quotes for an error line: control characters as \xNN, and no more than 40
// characters of it.
std::string quoted(std::string_view text) {
  constexpr size_t kLongest = 40;
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < kLongest; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > kLongest) out += "...";
  return out + "\"";
}

ParsedSignal failure(std::string error) {
  return {std::nullopt, std::move(error)};
}

struct SignalName {
  std::string_view name;
  Waveform waveform;
  bool hasFrequency;
};

constexpr SignalName kSignals[] = {
    {"sine", Waveform::Sine, true},         {"square", Waveform::Square, true},
    {"triangle", Waveform::Triangle, true}, {"noise", Waveform::WhiteNoise, false},
    {"pink", Waveform::PinkNoise, false},   {"smpte", Waveform::TwoToneSmpte, false},
    {"ccif", Waveform::TwoToneCcif, false},
};

constexpr std::string_view kForms =
    "sine:FREQ[:DBFS], square:FREQ[:DBFS], triangle:FREQ[:DBFS], noise[:DBFS], pink[:DBFS], "
    "smpte[:DBFS] or ccif[:DBFS]";

}  // namespace

ParsedSignal parseGeneratorSignal(std::string_view text) {
  const std::vector<std::string_view> fields = fieldsOf(text);
  const SignalName* signal = nullptr;
  for (const SignalName& candidate : kSignals) {
    if (fields.front() == candidate.name) signal = &candidate;
  }
  const std::string shown = quoted(text);
  if (signal == nullptr)
    return failure("unknown signal " + shown + ": give " + std::string(kForms));
  const size_t most = signal->hasFrequency ? 3 : 2;
  if (fields.size() > most || (signal->hasFrequency && fields.size() < 2)) {
    return failure("bad signal " + shown + ": give " + std::string(signal->name) +
                   (signal->hasFrequency ? ":FREQ[:DBFS]" : "[:DBFS]"));
  }
  GeneratorSettings settings;
  settings.waveform = signal->waveform;
  size_t next = 1;
  if (signal->hasFrequency) {
    const std::optional<double> hertz = wholeReal(fields[next++]);
    if (!hertz || *hertz <= 0) {
      return failure("bad frequency in " + shown + " (a frequency above 0 Hz)");
    }
    settings.frequencyHz = *hertz;
  }
  if (next < fields.size()) {
    const std::optional<double> level = wholeReal(fields[next]);
    if (!level || *level < kLowestLevelDbfs || *level > kHighestLevelDbfs) {
      return failure("bad level in " + shown + " (a level from -200 to 0 dBFS)");
    }
    settings.levelDbfs = *level;
  }
  return {settings, {}};
}
