#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

// A steady test signal as a 16-bit sound card would deliver it: a tone with its 2nd and 3rd
// harmonics, a DC offset and white Gaussian noise, rounded and clipped to 16 bits. Frames are
// made on demand, so a long signal costs no memory.
struct SyntheticTone {
  double hertz = 1000;
  double sampleRate = 44100;
  double amplitude = 16384;   // half scale
  double snrDb = 200;         // tone power against the noise's
  double harmonicDbc = -400;  // 2nd and 3rd harmonic, each
  double offset = 0;          // DC, in sample units
  double phase = 0;           // radians at frame 0
  double secondHertz = 0;     // a second tone of the same amplitude, when not 0
  double noise = -1;          // the noise's sigma in sample units, when not negative
  unsigned seed = 1;
  double secondLevel = 1;        // the second tone's amplitude, a share of the first's
  double driftPerSecond = 0;     // Hz the tone moves each second
  double vibratoHertz = 0;       // rate of a sinusoidal frequency modulation
  double vibratoDepthHertz = 0;  // its peak deviation
  double amHertz = 0;            // rate of an amplitude modulation
  double amDepth = 0;            // its depth, 0 .. 1
  double clipShare = 0;          // clipped at this share of the amplitude, when not 0
  int64_t silentFrames = 0;      // silence (and noise) before the tone starts

  double noiseSigma() const {
    return noise >= 0 ? noise : amplitude / std::sqrt(2.0) * std::pow(10.0, -snrDb / 20);
  }
  // The tone's phase in cycles, `seconds` after it started (without the start phase).
  double cycles(double seconds) const {
    double c = hertz * seconds + driftPerSecond * seconds * seconds / 2;
    if (vibratoHertz > 0) {
      c += vibratoDepthHertz / vibratoHertz *
           (1 - std::cos(2 * std::numbers::pi * vibratoHertz * seconds)) / (2 * std::numbers::pi);
    }
    return c;
  }
  // The tone's mean frequency over frames `from` .. `to` of the signal (silent frames counted).
  double meanHertz(double fromFrame, double toFrame) const {
    const double a = (fromFrame - static_cast<double>(silentFrames)) / sampleRate;
    const double b = (toFrame - static_cast<double>(silentFrames)) / sampleRate;
    return (cycles(b) - cycles(a)) / (b - a);
  }
};

class ToneSource {
 public:
  explicit ToneSource(const SyntheticTone& tone) : tone_(tone), noise_(tone.seed) {}

  // The next `count` frames.
  std::vector<int16_t> next(int count) {
    std::vector<int16_t> out(static_cast<size_t>(count));
    std::normal_distribution<double> gauss(0.0, tone_.noiseSigma());
    const double h = tone_.amplitude * std::pow(10.0, tone_.harmonicDbc / 20);
    for (auto& s : out) {
      const int64_t frame = frame_++;
      double x = tone_.offset + gauss(noise_);
      if (frame >= tone_.silentFrames) {
        const double since = static_cast<double>(frame - tone_.silentFrames) / tone_.sampleRate;
        const double w = 2 * std::numbers::pi * tone_.cycles(since) + tone_.phase;
        double amplitude = tone_.amplitude;
        if (tone_.amDepth > 0) {
          amplitude *= 1 + tone_.amDepth * std::sin(2 * std::numbers::pi * tone_.amHertz * since);
        }
        double sine = amplitude * std::sin(w);
        if (tone_.clipShare > 0) {
          const double limit = tone_.clipShare * tone_.amplitude;
          sine = std::clamp(sine, -limit, limit);
        }
        x += sine + h * std::sin(2 * w + 0.3) + h * std::sin(3 * w + 1.1);
        if (tone_.secondHertz != 0) {
          x += tone_.secondLevel * tone_.amplitude *
               std::sin(2 * std::numbers::pi * tone_.secondHertz * since);
        }
      }
      s = static_cast<int16_t>(std::lround(std::clamp(x, -32768.0, 32767.0)));
    }
    return out;
  }

 private:
  SyntheticTone tone_;
  std::mt19937_64 noise_;
  int64_t frame_ = 0;
};
