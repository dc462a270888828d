#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/frame_ring.h"
#include "counter/high_resolution_frequency.h"
#include "support/synthetic_tone.h"

// The high-resolution counter as the instrument runs it: a ring of the last 10 s, fed in
// captured buffers of 4096 frames, read after each.
struct BufferedHighResolutionCounter {
  static constexpr int kCycleFrames = 4096;

  BufferedHighResolutionCounter(uint32_t rate, double gate)
      : ring(std::make_unique<FrameRing>(10 * rate + 2 * kCycleFrames)),
        hires(std::make_unique<HighResolutionFrequency>()) {
    ring->setSampleRate(rate);
    hires->setGateSeconds(gate);
  }

  // Feeds `seconds` of `source`; returns the reading after the last buffer, and every reading
  // into `readings` when given.
  HighResolutionReading run(ToneSource& source, double seconds,
                            std::vector<HighResolutionReading>* readings = nullptr) {
    HighResolutionReading last;
    const auto cycles = static_cast<int>(std::ceil(seconds * ring->sampleRate() / kCycleFrames));
    for (int i = 0; i < cycles; ++i) {
      ring->push(source.next(kCycleFrames));
      last = hires->read(*ring);
      if (readings != nullptr) readings->push_back(last);
    }
    return last;
  }

  std::unique_ptr<FrameRing> ring;
  std::unique_ptr<HighResolutionFrequency> hires;
};
