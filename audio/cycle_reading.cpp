#include "audio/cycle_reading.h"

#include <algorithm>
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

std::optional<double> shownFrequency(const InstrumentState& state,
                                     const HighResolutionCounter* highResolution) {
  if (highResolution != nullptr && highResolution->on()) {
    return highResolution->shownHertz(state);
  }
  if (!signalPresent(state)) return std::nullopt;
  const double hertz = state.AveFreqOn == 1 ? state.FreqAverage : state.FreqValue;
  // 0 Hz is the traditional counter's word for "nothing crossed the thresholds".
  if (hertz <= 0) return std::nullopt;
  return finiteValue(hertz);
}

}  // namespace

bool signalPresent(const InstrumentState& state) {
  const int32_t* x = state.RightChannel != 0 ? state.RightSamples : state.LeftSamples;
  const auto [low, high] = std::minmax_element(x, x + kBufferFrames);
  return static_cast<int64_t>(*high) - *low >= kLeastSignalPeakToPeak;
}

CycleReading cycleReading(const InstrumentState& state,
                          const HighResolutionCounter* highResolution) {
  CycleReading reading;
  reading.frequencyHz = shownFrequency(state, highResolution);
  if (reading.frequencyHz) {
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
