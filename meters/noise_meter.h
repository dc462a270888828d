#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/frame_ring.h"

// The weightings the noise meter reads through.
enum class NoiseWeighting { Unweighted, A, Itu468 };
inline constexpr int kNoiseWeightings = 3;

// One noise reading: the input's noise in dBFS (a full-scale sine reads 0 dBFS), unweighted over
// 20 Hz .. 20 kHz, A-weighted and ITU-R 468-weighted (RMS), each through the 20 kHz band limit.
struct NoiseReading {
  bool present = false;
  std::string_view problem;  // why there is no reading (empty when there is)
  std::array<double, kNoiseWeightings> dbfs{};
  double seconds = 0;  // the stretch of input the reading averages

  double of(NoiseWeighting w) const { return dbfs[static_cast<std::size_t>(w)]; }
};

// The signal-to-noise ratio in dB of a noise reading against a reference level (0 dBFS: full
// scale; or a tone measured before).
inline double signalToNoiseDb(double noiseDbfs, double referenceDbfs = 0) {
  return referenceDbfs - noiseDbfs;
}

// The weighted-noise meter: the power spectrum of the selected channel's newest frames (Welch:
// Hann-windowed stretches of about half a second, at least 2 Hz per bin, overlapping by half,
// their mean taken off), summed over the band with each weighting's power gain per bin (a bin
// straddling a band edge counts by its share inside). Each stretch is transformed once, as its
// frames arrive; a reading averages those of the newest kAverageSeconds. The transform of each
// length is made the first time an input rate needs it.
class NoiseMeter {
 public:
  static constexpr double kAverageSeconds = 10;
  static constexpr double kLowestHertz = 20;
  static constexpr double kHighestHertz = 20000;

  NoiseMeter();
  ~NoiseMeter();
  NoiseMeter(const NoiseMeter&) = delete;
  NoiseMeter& operator=(const NoiseMeter&) = delete;

  void restart();
  // Transforms the stretches the ring completed since the last call. A gap of the ring, or
  // another rate, starts again.
  void update(const FrameRing& ring);
  NoiseReading read() const;

  // The stretch length at input rate `rate`: a power of two of at least rate / 2 frames.
  static int pointsFor(double rate);

 private:
  struct Transform;
  static constexpr int kSlots = 128;

  void start(const FrameRing& ring);
  void analyse(const FrameRing& ring, uint64_t first);

  static constexpr int kShortestLog2 = 10;  // 2^10 .. 2^17 frames
  std::array<std::unique_ptr<Transform>, 8> transforms_;
  Transform* transform_ = nullptr;
  std::array<std::vector<double>, kNoiseWeightings> gain_;  // per bin, with the band's edges
  uint32_t rate_ = 0;
  uint64_t gaps_ = 0;
  uint64_t runStart_ = 0;
  bool running_ = false;
  uint64_t next_ = 0;  // the first frame of the next stretch
  std::array<std::array<double, kNoiseWeightings>, kSlots> meanSquare_{};
  uint64_t analysed_ = 0;
};
