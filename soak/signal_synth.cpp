/*
 * Makes stereo test sound from one mt19937_64: fill counts buffers down and calls nextScene when
 * the count runs out, then calls sample once per channel for each frame. sample shapes the value
 * by scene and moves the channel's phase and glide, which carry from one buffer to the next.
 */
#include "soak/signal_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kFullScale = 32767;

int16_t clamped(double value) {
  // Rounds to the nearest integer, then holds to the int16_t range, so Clipped tones and large
  // offsets flatten at the limits.
  return static_cast<int16_t>(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

}  // namespace

double SignalSynth::uniform(double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(random_);
}

double SignalSynth::logUniform(double low, double high) {
  return std::exp(uniform(std::log(low), std::log(high)));
}

void SignalSynth::nextScene(uint32_t samplesPerSec) {
  scene_ = static_cast<Scene>(random_() % static_cast<uint64_t>(Scene::Count));
  buffersLeft_ = 1 + static_cast<int>(random_() % 40);
  const double highest = samplesPerSec / 2.0;
  for (Channel& c : channels_) {
    c.hertz = logUniform(0.5, highest);
    // A third of channels glide; over 4096 × buffersLeft_ frames the glide adds at most ±hertz,
    // and sample clamps hertz to 0.5..Nyquist in any case.
    c.glide = random_() % 3 == 0 ? uniform(-1, 1) * c.hertz / (4096.0 * buffersLeft_) : 0;
    c.amplitude = logUniform(1, kFullScale);
  }
  // The copy carries the phase too, so the channels match sample for sample except in Noise and
  // Impulse, which draw anew on each call.
  if (random_() % 4 == 0) channels_[1] = channels_[0];  // the same sound on both channels
  offset_ = uniform(-20000, 20000);
}

int16_t SignalSynth::sample(Channel& c, uint32_t samplesPerSec) {
  const double angle = 2 * std::numbers::pi * c.phase;
  double value = 0;
  switch (scene_) {
    case Scene::Tone:
      value = c.amplitude * std::sin(angle);
      break;
    case Scene::Silence:
      value = 0;
      break;
    case Scene::Square:
      value = c.phase < 0.5 ? 32767 : -32768;
      break;
    case Scene::Noise:
      value = uniform(-c.amplitude, c.amplitude);
      break;
    case Scene::Clipped:
      value = 1.5 * kFullScale * std::sin(angle);
      break;
    case Scene::Offset:
      value = offset_ + c.amplitude / 8 * std::sin(angle);
      break;
    case Scene::Impulse:
      value = random_() % 5000 == 0 ? (random_() % 2 == 0 ? 32767 : -32768) : 0;
      break;
    case Scene::Nyquist:
      value = c.phase < 0.5 ? c.amplitude : -c.amplitude;
      // The phase flips between 0.75 and 0.25, so the output alternates +amplitude and −amplitude;
      // returning here skips the glide and the phase step.
      c.phase = c.phase < 0.5 ? 0.75 : 0.25;
      return clamped(value);
    case Scene::Count:
      break;
  }
  c.hertz = std::clamp(c.hertz + c.glide, 0.5, samplesPerSec / 2.0);
  c.phase += c.hertz / samplesPerSec;
  c.phase -= std::floor(c.phase);
  return clamped(value);
}

void SignalSynth::fill(std::span<int16_t> samples, uint32_t samplesPerSec) {
  if (samplesPerSec == 0) samplesPerSec = 44100;
  if (buffersLeft_ <= 0) nextScene(samplesPerSec);
  --buffersLeft_;
  // Samples go in pairs; an odd last sample is left unwritten.
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
    samples[i] = sample(channels_[0], samplesPerSec);
    samples[i + 1] = sample(channels_[1], samplesPerSec);
  }
}
