#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "generator/generator_settings.h"
#include "generator/noise_source.h"
#include "generator/pink_filter.h"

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
  // The most odd harmonics a square or triangle is made of: 4096 up to 48 kHz, fewer in
  // proportion above, so that their cost per second of sound stays that of 4096 at 48 kHz (a
  // quarter of one core). Their lowest frequency is 2.93 Hz at 48 kHz, 11.7 Hz at 96 kHz and
  // 46.9 Hz at 192 kHz.
  static constexpr int kMostHarmonics = 4096;
  static int mostHarmonics(double sampleRate);

  explicit Generator(double sampleRate);

  double sampleRate() const { return sampleRate_; }

  // The settings from the next sample on (through a fade when sounding). Settings the generator
  // cannot make at its rate (see generatorProblem) give silence, not a fault.
  void change(const GeneratorSettings& settings);
  const GeneratorSettings& settings() const { return wanted_; }

  void start();
  // Starts at the full level with no fade: for a file, whose first sample is the signal's.
  void startAtOnce();
  void stop();
  // True from start() until stop()'s fade has ended.
  bool sounding() const;

  // Fills `interleaved` (whole frames of `channels` samples, channels >= 1) with the next
  // frames: the first channel is the left, the second the right, any further ones silent; a
  // single channel carries the signal whichever output is chosen. Silence while stopped, and in
  // a part frame at the end.
  void render(std::span<float> interleaved, int channels);

 private:
  double nextSample();
  double harmonicSum() const;
  void fillHarmonicAmplitudes();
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
  uint64_t phase_ = 0;  // the tone's, or the two-tone's lower tone's, in 2^-64 cycles
  uint64_t phaseStep_ = 0;
  uint64_t upperPhase_ = 0;  // the two-tone's upper tone
  uint64_t upperPhaseStep_ = 0;
  double lowerWeight_ = 0;  // the two-tone's tones, their sum 1
  double upperWeight_ = 0;
  int harmonics_ = 0;  // the square's or triangle's odd harmonics below half the rate
  std::array<double, kMostHarmonics> harmonicAmplitudes_{};  // the peak scaled to 1
  NoiseSource noise_;
  PinkFilter pink_;
};

// The one line that says why `settings` cannot be generated at `sampleRate` (a tone at or above
// half the rate, a level out of range), or nothing.
std::string generatorProblem(const GeneratorSettings& settings, double sampleRate);

// The frequency word of `hertz` at `sampleRate`: the phase step per sample in 2^-64 cycles.
uint64_t phaseStepOf(double hertz, double sampleRate);
