#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/instrument_state.h"

// Test fixtures of the frequency counter: a captured buffer holding a synthesised tone, the
// channel split and trigger thresholds as the measurement cycle makes them.
namespace captured_tone {

enum class Channel { Left, Right };

struct Tone {
  double hertz;
  double sampleRate = 44100;
  double amplitude = 10000;
  double phase = 0;  // radians at frame 0
};

inline std::unique_ptr<InstrumentState> freshState() {
  return std::make_unique<InstrumentState>();
}

// The channel split of the cycle: frames 0..8190 of both channels.
inline void splitChannels(InstrumentState& state) {
  for (int k = 0; k <= 8190; ++k) {
    state.LeftSamples[k] = state.SampleBuffer[2 * k];
    state.RightSamples[k] = state.SampleBuffer[2 * k + 1];
  }
}

// One captured buffer: the tone on one channel, the other channel silent, frames 0..4095.
inline void capture(InstrumentState& state, const Tone& tone, Channel channel) {
  const int on = channel == Channel::Left ? 0 : 1;
  for (int k = 0; k < kBufferFrames; ++k) {
    const double x = tone.amplitude *
                     std::sin(2 * std::numbers::pi * tone.hertz * k / tone.sampleRate + tone.phase);
    state.SampleBuffer[2 * k + on] =
        static_cast<int16_t>(std::lround(std::clamp(x, -32768.0, 32767.0)));
    state.SampleBuffer[2 * k + 1 - on] = 0;
  }
  splitChannels(state);
}

inline void captureSilence(InstrumentState& state) {
  std::fill(state.SampleBuffer, state.SampleBuffer + kBufferSamples, int16_t{0});
  splitChannels(state);
}

// Trigger thresholds of the selected channel, with extremes seeded at 0 and trig level in percent.
inline void setTriggerThresholds(InstrumentState& state, double trigLevel) {
  const int32_t* x = state.RightChannel == 0 ? state.LeftSamples : state.RightSamples;
  int32_t high = 0;
  int32_t low = 0;
  for (int i = 1; i <= 8190; ++i) {
    high = std::max(high, x[i]);
    low = std::min(low, x[i]);
  }
  const int32_t half = static_cast<int32_t>(std::nearbyint((high - low) / 2.0));
  state.UpperThreshold = static_cast<int32_t>(std::nearbyint(trigLevel / 100 * (high - half)));
  state.LowerThreshold = static_cast<int32_t>(std::nearbyint(trigLevel / 100 * (half - low)));
}

}  // namespace captured_tone
