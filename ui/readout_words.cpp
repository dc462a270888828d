#include "ui/readout_words.h"

#include <array>
#include <utility>

namespace {

using Words = std::pair<std::string_view, std::string_view>;

// Each caption of the display and how it is said.
constexpr std::array<Words, 6> kSpokenUnits{{
    {"Hz", "hertz"},
    {"ms", "milliseconds"},
    {"us", "microseconds"},
    {"V", "volts"},
    {"mV", "millivolts"},
    {"dBV", "dB volts"},
}};

// Each level-type caption, said and written.
constexpr std::array<std::array<std::string_view, 3>, 3> kLevelTypes{{
    {"pkpk", "peak to peak", "pk-pk"},
    {"RMS", "RMS", "RMS"},
    {"Ave V", "average", "AVE"},
}};

std::string_view spokenUnit(std::string_view caption) {
  for (const auto& [shown, said] : kSpokenUnits) {
    if (shown == caption) return said;
  }
  return caption;
}

std::string_view levelTypeWords(std::string_view caption, std::size_t form) {
  for (const auto& row : kLevelTypes) {
    if (row[0] == caption) return row[form];
  }
  return caption;
}

bool hasReading(std::string_view readout) {
  return !readout.empty() && readout != "----";
}

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

}  // namespace

std::string spokenFrequency(std::string_view readout, std::string_view unit) {
  if (!hasReading(readout)) return "Frequency no reading";
  return joined({"Frequency", readout, spokenUnit(unit)});
}

std::string spokenLevel(std::string_view readout, std::string_view unit,
                        std::string_view levelType) {
  if (!hasReading(readout)) return "Level no reading";
  return joined({"Level", readout, spokenUnit(unit), levelTypeWords(levelType, 1)});
}

std::string readingsAsText(std::string_view frequency, std::string_view frequencyUnit,
                           std::string_view level, std::string_view levelUnit,
                           std::string_view levelType) {
  const std::string_view none = "----";
  const std::string first =
      hasReading(frequency) ? joined({frequency, frequencyUnit}) : std::string(none);
  const std::string second = hasReading(level)
                                 ? joined({level, levelUnit, levelTypeWords(levelType, 2)})
                                 : std::string(none);
  return first + ", " + second;
}
