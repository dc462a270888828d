#pragma once

#include <cstdint>
#include <random>
#include <span>

// Sound for the soak, made up buffer by buffer from a seeded generator: scenes of a few to a
// few dozen buffers, each one of tones (steady or gliding, each channel its own), silence,
// full-scale square waves, noise, clipped tones, a DC offset, lone impulses and the highest
// frequency the rate can carry. Phases run on from one buffer to the next.
class SignalSynth {
 public:
  enum class Scene { Tone, Silence, Square, Noise, Clipped, Offset, Impulse, Nyquist, Count };

  explicit SignalSynth(uint64_t seed) : random_(seed) {}

  // Fills `samples` (left and right interleaved) with the next buffer at this sample rate.
  void fill(std::span<int16_t> samples, uint32_t samplesPerSec);

  Scene scene() const { return scene_; }

 private:
  struct Channel {
    double hertz = 1000;
    double glide = 0;  // change of hertz per frame
    double amplitude = 0;
    double phase = 0;  // in turns, 0..1
  };

  void nextScene(uint32_t samplesPerSec);
  int16_t sample(Channel& channel, uint32_t samplesPerSec);
  double uniform(double low, double high);
  double logUniform(double low, double high);

  std::mt19937_64 random_;
  Scene scene_ = Scene::Silence;
  int buffersLeft_ = 0;
  Channel channels_[2];
  double offset_ = 0;
};
