#include <limits>

#include "core/number_rules.h"
#include "counter/frequency_steps.h"

namespace {

// AVE COUNT from the box by the text-to-number rule, rounded half to even. A text whose value
// does not fit keeps the previous count; a count outside 1..1000 becomes 30.
void readAveCount(InstrumentState& state, WindowServices& panel) {
  if (const auto number = textToNumber(panel.text(kAveCountBox))) {
    if (const auto count = toInt32(*number)) state.AveCount = *count;
  }
  if (state.AveCount < 1 || state.AveCount > kMaxAveCount) state.AveCount = kDefaultAveCount;
}

// A new AVE COUNT starts the average afresh, as a start of capture does (sum, count and lamp):
// the sum would otherwise hold readings of the old window under the new count. Before the first
// cycle since the program started there is no previous count (0) to compare with.
void restartOnNewAveCount(InstrumentState& state, WindowServices& panel) {
  if (state.PrevAveCount != 0 && state.AveCount != state.PrevAveCount) {
    state.FreqSum = 0;
    state.FreqCount = 0;
    panel.setBackColor(kRunLamp, kLampDullRed);
  }
  state.PrevAveCount = state.AveCount;
}

void advanceCounters(InstrumentState& state) {
  state.FreqCount += 1;
  state.RingIndex += 1;
  if (state.RingIndex > state.AveCount || state.RingIndex < 1) state.RingIndex = 1;
}

// Keeps the last AveCount readings: once the average is full, the reading stored AveCount cycles
// ago leaves the sum and the new one takes its slot. A full average turns the lamp orange while
// AVE Fr is on.
void slideWindow(InstrumentState& state, WindowServices& panel) {
  if (state.FreqCount > state.AveCount) {
    state.FreqCount = state.AveCount;
    if (state.AveFreqOn == 1) panel.setBackColor(kRunLamp, kLampOrange);
    state.FreqSum -= state.FreqRing[state.RingIndex];
  }
  state.FreqRing[state.RingIndex] = state.FreqValue;
}

// A band around the previous average A: a reading from low * A to high * A, both included, is
// the same frequency.
struct Band {
  double above;  // applies to readings above this many hertz
  double low, high;
};

bool outside(const Band& band, double reading, double average) {
  return reading > band.above && !(band.low * average <= reading && reading <= band.high * average);
}

// Whether the reading has left the band around the previous average. The band narrows as the
// frequency rises: 20 % always, 10 % above 80 Hz, 5 % above 300 Hz, 1 % above 990 Hz.
bool frequencyMoved(double reading, double average) {
  static constexpr Band kBands[] = {{990, 0.99, 1.01},
                                    {300, 0.95, 1.05},
                                    {80, 0.9, 1.1},
                                    {-std::numeric_limits<double>::infinity(), 0.8, 1.2}};
  for (const Band& band : kBands) {
    if (outside(band, reading, average)) return true;
  }
  return false;
}

// Autolock: the average starts again from this reading when the input frequency has moved.
void autolock(InstrumentState& state, WindowServices& panel) {
  if (state.LockOn != 0 || !frequencyMoved(state.FreqValue, state.FreqAverage)) return;
  state.FreqCount = 1;
  state.FreqSum = 0;
  panel.setBackColor(kRunLamp, kLampDullRed);
}

// The sum of the FreqCount readings that end at the current slot of the ring, added afresh, so
// that readings which left the window leave no rounding residue behind (a window of silence then
// averages exactly 0).
double sumOfWindow(const InstrumentState& state) {
  double sum = 0;
  int32_t slot = state.RingIndex;
  for (int32_t n = 0; n < state.FreqCount; ++n) {
    sum += state.FreqRing[slot];
    slot = slot > 1 ? slot - 1 : state.AveCount;
  }
  return sum;
}

// With no reading counted (AVE Fr pressed at the yield point and no restart followed) the sum
// stays empty and the average keeps its value, so that sum and count go on agreeing.
void addReading(InstrumentState& state) {
  if (state.FreqCount == 0) return;
  state.FreqSum = sumOfWindow(state);
  state.FreqAverage = state.FreqSum / state.FreqCount;
}

}  // namespace

bool averageFrequency(InstrumentState& state, WindowServices& panel) {
  readAveCount(state, panel);
  restartOnNewAveCount(state, panel);
  advanceCounters(state);
  slideWindow(state, panel);
  if (!panel.yield()) return false;
  autolock(state, panel);
  addReading(state);
  return true;
}
