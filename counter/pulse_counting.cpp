#include "counter/frequency_steps.h"

namespace {

// Only frames 1..4095 of a buffer carry signal (frame 0 never takes part, frames 4096 on are
// always 0), so changes are counted between consecutive frames of that stretch alone: a state
// change against the zero frames or against the previous buffer is no change of the input.
constexpr int kFirstSignalFrame = 1;
constexpr int kLastSignalFrame = kBufferFrames - 1;

// Periods seen in 4095 signal frames to hertz: 44100 / 4095, kept in the form 88200 / 8190. Four
// changes make one period; in LF mode the rate is a quarter, so the count is divided by 16.
constexpr double kHertzPerPeriodCount = 88200.0 / 8190.0;
constexpr double kChangesPerPeriod = 4.0;
constexpr double kLfChangesPerPeriod = 16.0;

void takeTriggerStates(InstrumentState& state, int32_t sample) {
  state.AboveUpper = sample > state.UpperThreshold ? 1 : 0;
  state.BelowLower = sample < state.LowerThreshold ? 1 : 0;
}

// Counts every change of the two trigger states between consecutive signal frames. The states at
// the first frame are the starting states; the states at the last frame stay in the record.
void countStateChanges(InstrumentState& state) {
  const int32_t* channel = state.RightChannel == 0 ? state.LeftSamples : state.RightSamples;
  takeTriggerStates(state, channel[kFirstSignalFrame]);
  for (int i = kFirstSignalFrame + 1; i <= kLastSignalFrame; ++i) {
    state.PrevAboveUpper = state.AboveUpper;
    state.PrevBelowLower = state.BelowLower;
    takeTriggerStates(state, channel[i]);
    if (state.AboveUpper != state.PrevAboveUpper) state.CrossingCount += 1;
    if (state.BelowLower != state.PrevBelowLower) state.CrossingCount += 1;
  }
}

}  // namespace

bool measurePulseFrequency(InstrumentState& state, WindowServices& panel) {
  state.FreqValue = 0;
  if (!panel.yield()) return false;
  countStateChanges(state);
  const double perPeriod = state.LowFreqMode == 0 ? kChangesPerPeriod : kLfChangesPerPeriod;
  state.FreqValue = state.CrossingCount / perPeriod * kHertzPerPeriodCount;
  state.CrossingCount = 0;
  return true;
}
