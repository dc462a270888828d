#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/channel_split.h"
#include "core/instrument_state.h"
#include "core/program_steps.h"

// Test fixtures of the frequency counter: a captured buffer holding a synthesised tone, taken
// apart and given its trigger thresholds by the measurement cycle's own steps.
namespace captured_tone {

enum class Channel { Left, Right };

struct Tone {
  double hertz;
  double sampleRate = 44100;
  double amplitude = 10000;
  double phase = 0;  // radians at frame 0
};

// A record as startup prepares it, so that the cycle's own channel split takes the buffer apart.
inline std::unique_ptr<InstrumentState> freshState() {
  auto state = std::make_unique<InstrumentState>();
  prepareRecord(*state);
  return state;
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

// Trigger thresholds of the selected channel by the cycle's own steps, with the extremes
// starting from 0 (no earlier buffer) and the trig level in percent.
inline void setTriggerThresholds(InstrumentState& state, double trigLevel) {
  state.SampleMax = 0;
  state.SampleMin = 0;
  state.TrigLevel = trigLevel;
  findExtremes(state);
  computeThresholds(state);
}

}  // namespace captured_tone
