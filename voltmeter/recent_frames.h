#pragma once

#include <cstddef>
#include <span>

#include "core/frame_ring.h"

// The newest frames of one input channel, full scale +-1, oldest first, as a ring holds them:
// `older` then `newer` (either may be empty), all at one sample rate and without a gap.
struct RecentFrames {
  std::span<const float> older;
  std::span<const float> newer;
  double sampleRate = 0;

  std::size_t size() const { return older.size() + newer.size(); }
};

// The frames of the ring's present run (since its last gap), at the ring's rate.
RecentFrames newestFrames(const FrameRing& ring);
