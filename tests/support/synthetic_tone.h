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

  double noiseSigma() const {
    return noise >= 0 ? noise : amplitude / std::sqrt(2.0) * std::pow(10.0, -snrDb / 20);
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
      const double t = static_cast<double>(frame_++) / tone_.sampleRate;
      const double w = 2 * std::numbers::pi * tone_.hertz * t + tone_.phase;
      double x = tone_.amplitude * std::sin(w) + h * std::sin(2 * w + 0.3) +
                 h * std::sin(3 * w + 1.1) + tone_.offset + gauss(noise_);
      if (tone_.secondHertz != 0) {
        x += tone_.amplitude * std::sin(2 * std::numbers::pi * tone_.secondHertz * t);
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
