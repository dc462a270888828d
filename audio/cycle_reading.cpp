#include "audio/cycle_reading.h"

#include <cmath>

#include "core/readout_pattern.h"

namespace {

std::optional<double> finiteValue(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// The level display's value in volts: LevelValue holds it in the unit shown.
std::optional<double> levelVolts(const InstrumentState& state) {
  if (state.LevelText.view() == kNoReadingText) return std::nullopt;
  if (state.DbvUnits != 0) return finiteValue(std::pow(10.0, state.LevelValue / 20.0));
  return finiteValue(state.MilliVolts == 1 ? state.LevelValue / 1000.0 : state.LevelValue);
}

}  // namespace

CycleReading cycleReading(const InstrumentState& state) {
  CycleReading reading;
  reading.frequencyHz = finiteValue(state.AveFreqOn == 1 ? state.FreqAverage : state.FreqValue);
  if (reading.frequencyHz && *reading.frequencyHz > 0) {
    reading.periodS = finiteValue(1.0 / *reading.frequencyHz);
  }
  reading.levelV = levelVolts(state);
  if (state.DbvUnits != 0 && reading.levelV) {
    reading.levelDbv = finiteValue(state.LevelValue);
  } else if (reading.levelV && *reading.levelV > 0) {
    reading.levelDbv = finiteValue(20.0 * std::log10(*reading.levelV));
  }
  return reading;
}
