#include "core/channel_split.h"

#include <algorithm>

#include "core/number_rules.h"

namespace {

// The last frame whose two samples lie inside SampleBuffer and whose index lies inside the
// channel arrays, whatever SplitLength holds.
constexpr int kLastSplitFrame = (kSampleArraySize - 2) / 2;

}  // namespace

void splitChannels(InstrumentState& state) {
  const auto last = toInt32((static_cast<double>(state.SplitLength) - 4.0) / 2.0);
  const int n = std::min(last.value_or(-1), kLastSplitFrame);
  for (int k = 0; k <= n; ++k) {
    state.LeftSamples[k] = state.SampleBuffer[2 * k];
    state.RightSamples[k] = state.SampleBuffer[2 * k + 1];
  }
}

void findExtremes(InstrumentState& state) {
  const int32_t* x = state.RightChannel != 0 ? state.RightSamples : state.LeftSamples;
  for (int i = 1; i <= kLastChannelFrame; ++i) {
    if (x[i] > state.SampleMax) state.SampleMax = x[i];
    if (x[i] < state.SampleMin) state.SampleMin = x[i];
  }
}

void computeThresholds(InstrumentState& state) {
  const double max = state.SampleMax;
  const double min = state.SampleMin;
  if (const auto span = toInt32(max - min)) state.PeakToPeak = *span;
  if (const auto half = toInt32(state.PeakToPeak / 2.0)) state.HalfSpan = *half;
  const double share = state.TrigLevel / 100.0;
  if (const auto upper = toInt32(share * (max - state.HalfSpan))) state.UpperThreshold = *upper;
  if (const auto lower = toInt32(share * (state.HalfSpan - min))) state.LowerThreshold = *lower;
}
