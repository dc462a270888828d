#include "audio/measurement_cycle.h"

#include <cstdint>

#include "core/channel_split.h"
#include "core/number_rules.h"
#include "counter/frequency_steps.h"
#include "datalog/data_log.h"
#include "voltmeter/level_steps.h"

namespace {

// The trig level box holds a percentage, 1..100; anything else measures at 50 %.
constexpr double kDefaultTrigLevel = 50.0;

// Step 4: the box is read in every cycle; a text too large for a number keeps the last level.
void readTriggerLevel(InstrumentState& state, WindowServices& panel) {
  if (const auto level = textToNumber(panel.text(kTrigLevelBox))) state.TrigLevel = *level;
  if (!(state.TrigLevel >= 1 && state.TrigLevel <= 100)) state.TrigLevel = kDefaultTrigLevel;
}

// Steps 7 to 14: the frequency by the selected method, its average and its readout. The level
// smoothing counts this cycle's reading before the average's yield point.
bool measureFrequency(InstrumentState& state, AudioFFT& fft, WindowServices& panel) {
  if (state.TraditionalMode != 0) {
    if (!measurePulseFrequency(state, panel)) return false;
  } else {
    measureFftFrequency(state, fft);
  }
  countSmoothedReading(state);
  if (!averageFrequency(state, panel)) return false;
  composeFrequencyReadout(state, panel);
  return true;
}

}  // namespace

bool runMeasurementCycle(InstrumentState& state, AudioFFT& fft, WindowServices& panel) {
  state.LevelSum = 0;
  state.CrossingCount = 0;
  splitChannels(state);
  readTriggerLevel(state, panel);
  findExtremes(state);
  sumLevels(state);
  computeThresholds(state);
  if (!measureFrequency(state, fft, panel)) return false;
  // The next cycle's extremes start from this cycle's half span.
  state.SampleMin = state.HalfSpan;
  state.SampleMax = state.HalfSpan;
  panel.setText(kFrequencyDisplay, state.FreqText.view());
  if (!panel.yield()) return false;
  computeLevelValue(state);
  composeLevelReadout(state, panel);
  writeLogLineIfDue(state, panel);
  return true;
}
