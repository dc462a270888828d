#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "core/readout_pattern.h"
#include "voltmeter/level_steps.h"

namespace {

// A quotient that exists: empty for a zero divisor or a result beyond the range of a double.
std::optional<double> divide(double dividend, double divisor) {
  if (divisor == 0) return std::nullopt;
  const double quotient = dividend / divisor;
  if (!std::isfinite(quotient)) return std::nullopt;
  return quotient;
}

// The level in volts that reads as 1 V while CAL is set. A reference of 0 (CAL pressed with no
// level) gives no reading.
std::optional<double> calibrate(const InstrumentState& state, double volts) {
  if (state.CalOn != 1) return volts;
  return divide(volts, state.CalReference);
}

// The smoothing shares AVE COUNT with the frequency average.
int32_t smoothingCapacity(const InstrumentState& state) {
  const bool valid = state.AveCount >= 1 && state.AveCount <= kMaxAveCount;
  return valid ? state.AveCount : kDefaultAveCount;
}

bool ringIsSound(const InstrumentState& state) {
  return state.SmoothHeld >= 0 && state.SmoothHeld < kFreqRingSize && state.SmoothOldest >= 0 &&
         state.SmoothOldest < kFreqRingSize;
}

void dropOldestReading(InstrumentState& state) {
  state.SmoothOldest = (state.SmoothOldest + 1) % kFreqRingSize;
  state.SmoothHeld -= 1;
}

void keepReading(InstrumentState& state, double volts) {
  state.SmoothRing[(state.SmoothOldest + state.SmoothHeld) % kFreqRingSize] = volts;
  state.SmoothHeld += 1;
}

double sumOfHeldReadings(const InstrumentState& state) {
  double sum = 0;
  for (int32_t i = 0; i < state.SmoothHeld; ++i) {
    sum += state.SmoothRing[(state.SmoothOldest + i) % kFreqRingSize];
  }
  return sum;
}

// The mean of the last SmoothCount readings, this one included; SmoothCount is capped at AVE
// COUNT, and when the count was lowered the oldest readings leave until the new one fits, so the
// mean never takes in more than AVE COUNT readings. Empty when the smoothing was restarted after
// this cycle counted its reading (a key at a yield point): the reading then waits for the next
// cycle, which counts it as the first.
std::optional<double> smooth(InstrumentState& state, double volts) {
  if (state.SmoothCount <= 0) return std::nullopt;
  if (!ringIsSound(state)) restartSmoothing(state);
  const int32_t capacity = smoothingCapacity(state);
  if (state.SmoothCount > capacity) state.SmoothCount = capacity;
  while (state.SmoothHeld >= state.SmoothCount) dropOldestReading(state);
  keepReading(state, volts);
  state.SmoothCount = state.SmoothHeld;  // the count of readings that the sum really holds
  state.SmoothSum = sumOfHeldReadings(state);
  return state.SmoothSum / state.SmoothCount;
}

// What CAL takes as its reference: the level shown, in volts, as it would read with no
// calibration in force; 0 when the readout had no level.
double levelBeforeCalibration(const InstrumentState& state, std::optional<double> volts) {
  if (!volts) return 0;
  if (state.CalOn != 1) return *volts;
  const double uncalibrated = *volts * state.CalReference;
  return std::isfinite(uncalibrated) ? uncalibrated : 0;
}

std::optional<ReadoutText> laidOut(double value, ReadoutPattern pattern, std::size_t decimals) {
  std::optional<ReadoutText> text = formatReadout(value, pattern);
  if (text) completeWithZeros(*text, decimals);
  return text;
}

// dBV: 0 dBV is 1 V; a level of 0 or less has no logarithm and no reading.
std::optional<ReadoutText> dbvReadout(InstrumentState& state, std::optional<double> volts,
                                      WindowServices& panel) {
  panel.setText(kLevelUnit, "dBV");
  if (!volts || !(*volts > 0)) return std::nullopt;
  state.LevelValue = 20 * std::log(*volts) / std::log(10.0);
  return laidOut(state.LevelValue, ReadoutPattern::TwoDecimals, 2);
}

// V from 1 V up, mV below, with no hysteresis. With no level the unit stays the last one.
std::optional<ReadoutText> voltsReadout(InstrumentState& state, std::optional<double> volts,
                                        WindowServices& panel) {
  if (volts) state.MilliVolts = *volts >= 1 ? 0 : 1;
  panel.setText(kLevelUnit, state.MilliVolts == 1 ? "mV" : "V");
  if (!volts) return std::nullopt;
  if (state.MilliVolts == 0) return laidOut(state.LevelValue, ReadoutPattern::ThreeDecimals, 3);
  state.LevelValue = *volts * 1000;
  return laidOut(state.LevelValue, ReadoutPattern::OneDecimal, 1);
}

}  // namespace

void countSmoothedReading(InstrumentState& state) {
  if (state.SmoothCount < std::numeric_limits<int32_t>::max()) state.SmoothCount += 1;
}

void restartSmoothing(InstrumentState& state) {
  state.SmoothSum = 0;
  state.SmoothCount = 0;
  state.SmoothHeld = 0;
  state.SmoothOldest = 0;
}

void composeLevelReadout(InstrumentState& state, WindowServices& panel) {
  std::optional<double> volts = calibrate(state, state.LevelValue);
  if (volts && state.SmoothOn == 1) volts = smooth(state, *volts);
  if (volts) state.LevelValue = *volts;
  state.LevelVolts = levelBeforeCalibration(state, volts);

  const std::optional<ReadoutText> text =
      state.DbvUnits != 0 ? dbvReadout(state, volts, panel) : voltsReadout(state, volts, panel);
  state.LevelText.assign(text ? text->view() : kNoReadingText);
  panel.setText(kLevelDisplay, state.LevelText.view());
}
