#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "generator/generator_settings.h"

// The signal generator: renders the signal its settings describe into interleaved float frames
// at one sample rate, from the sound output's pull or into a file. Every call comes from one
// thread at a time (the caller serialises them); render() allocates nothing and takes no lock.
//
// The sine, square and triangle run from a 64-bit phase and a 64-bit frequency word, so their
// phase never drifts: after any number of samples it is the exact phase of the frequency set to
// within 2^-64 of a cycle per sample rounded (a frequency to within 3e-15 Hz at 48 kHz). The
// square and triangle are sums of their odd harmonics below half the sample rate: nothing above
// the band, nothing folded back into it.
//
// start(), stop() and change() never step the output: the signal rises over 5 ms from silence,
// falls over 5 ms to silence, and a change of level glides over 5 ms while any other change
// falls to silence and rises again with the new settings.
class Generator {
 public:
  static constexpr double kFadeSeconds = 0.005;

  explicit Generator(double sampleRate);

  double sampleRate() const { return sampleRate_; }

  // The settings from the next sample on (through a fade when sounding). Settings the generator
  // cannot make at its rate (see generatorProblem) give silence, not a fault.
  void change(const GeneratorSettings& settings);
  const GeneratorSettings& settings() const { return wanted_; }

  void start();
  void stop();
  // True from start() until stop()'s fade has ended.
  bool sounding() const;

  // Fills `interleaved` (whole frames of `channels` samples, channels >= 1) with the next
  // frames: the first channel is the left, the second the right, any further ones silent; a
  // single channel carries the signal whichever output is chosen. Silence while stopped.
  void render(std::span<float> interleaved, int channels);

 private:
  double nextSample();
  void applyWanted();

  double sampleRate_;
  int fadeSamples_;
  GeneratorSettings wanted_;
  GeneratorSettings playing_;
  bool running_ = false;
  bool pending_ = false;  // wanted_ differs from playing_ in more than the level
  int fadePosition_ = 0;  // 0: silent, fadeSamples_: full
  double amplitude_ = 0;
  double amplitudeTarget_ = 0;
  double amplitudeStep_ = 0;
  uint64_t phase_ = 0;
  uint64_t phaseStep_ = 0;
};

// The one line that says why `settings` cannot be generated at `sampleRate` (a tone at or above
// half the rate, a level out of range), or nothing.
std::string generatorProblem(const GeneratorSettings& settings, double sampleRate);

// The frequency word of `hertz` at `sampleRate`: the phase step per sample in 2^-64 cycles.
uint64_t phaseStepOf(double hertz, double sampleRate);
