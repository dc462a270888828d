#include "audio/measurement_cycle.h"

#include <algorithm>
#include <cstdint>

#include "core/number_rules.h"
#include "counter/frequency_steps.h"
#include "datalog/data_log.h"
#include "voltmeter/level_steps.h"

namespace {

// The last frame whose two samples lie inside SampleBuffer and whose index lies inside the
// channel arrays, whatever SplitLength holds.
constexpr int kLastSplitFrame = (kSampleArraySize - 2) / 2;

// The trig level box holds a percentage, 1..100; anything else measures at 50 %.
constexpr double kDefaultTrigLevel = 50.0;

// Step 2: frames 0..(SplitLength - 4) / 2 of the interleaved buffer into the two channel arrays;
// with 16384 that is frames 0..8190.
void splitChannels(InstrumentState& state) {
  const auto last = toInt32((static_cast<double>(state.SplitLength) - 4.0) / 2.0);
  const int n = std::min(last.value_or(-1), kLastSplitFrame);
  for (int k = 0; k <= n; ++k) {
    state.LeftSamples[k] = state.SampleBuffer[2 * k];
    state.RightSamples[k] = state.SampleBuffer[2 * k + 1];
  }
}

// Step 4: the box is read in every cycle; a text too large for a number keeps the last level.
void readTriggerLevel(InstrumentState& state, WindowServices& panel) {
  if (const auto level = textToNumber(panel.text(PanelElement::Text3))) state.TrigLevel = *level;
  if (!(state.TrigLevel >= 1 && state.TrigLevel <= 100)) state.TrigLevel = kDefaultTrigLevel;
}

// Step 5: the extremes start from what the previous cycle left in them (its HalfSpan), so a
// strong signal that stops decays by halves rather than at once.
void findExtremes(InstrumentState& state) {
  const int32_t* x = state.RightChannel != 0 ? state.RightSamples : state.LeftSamples;
  for (int i = 1; i <= kLastChannelFrame; ++i) {
    if (x[i] > state.SampleMax) state.SampleMax = x[i];
    if (x[i] < state.SampleMin) state.SampleMin = x[i];
  }
}

// Step 6: span and the traditional counter's thresholds, each kept when it does not fit.
void computeThresholds(InstrumentState& state) {
  const double max = state.SampleMax;
  const double min = state.SampleMin;
  if (const auto span = toInt32(max - min)) state.PeakToPeak = *span;
  if (const auto half = toInt32(state.PeakToPeak / 2.0)) state.HalfSpan = *half;
  const double share = state.TrigLevel / 100.0;
  if (const auto upper = toInt32(share * (max - state.HalfSpan))) state.UpperThreshold = *upper;
  if (const auto lower = toInt32(share * (state.HalfSpan - min))) state.LowerThreshold = *lower;
}

// Steps 7 to 14: the frequency by the selected method, its average and its readout.
bool measureFrequency(InstrumentState& state, AudioFFT& fft, WindowServices& panel) {
  if (state.TraditionalMode != 0) {
    if (!measurePulseFrequency(state, panel)) return false;
  } else {
    measureFftFrequency(state, fft);
  }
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
  panel.setText(PanelElement::Label36, state.FreqText.view());
  if (!panel.yield()) return false;
  computeLevelValue(state);
  composeLevelReadout(state, panel);
  writeLogLineIfDue(state, panel);
  return true;
}
