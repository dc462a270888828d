#include "datalog/cycle_trend_reading.h"

#include <cmath>
#include <limits>

#include "core/readout_pattern.h"

namespace {

constexpr double kNoReading = std::numeric_limits<double>::quiet_NaN();

double shownHertz(const InstrumentState& state) {
  const double hertz = state.AveFreqOn == 1 ? state.FreqAverage : state.FreqValue;
  if (state.FreqText.view() == kNoReadingText || !(hertz > 0) || !std::isfinite(hertz)) {
    return kNoReading;
  }
  return hertz;
}

double shownVolts(const InstrumentState& state) {
  if (state.LevelText.view() == kNoReadingText) return kNoReading;
  if (state.CalOn != 1) return state.LevelVolts;
  const double volts = state.LevelVolts / state.CalReference;
  return std::isfinite(volts) ? volts : kNoReading;
}

}  // namespace

std::string_view levelTypeName(const InstrumentState& state) {
  if (state.LevelRms == 1) return "RMS";
  if (state.LevelAve == 1) return "AVE";
  return "pk-pk";
}

TrendReading cycleTrendReading(const InstrumentState& state, double seconds) {
  return {seconds, shownHertz(state), shownVolts(state)};
}
