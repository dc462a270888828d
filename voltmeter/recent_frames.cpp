/*
 * Gathers the ring's frames from its oldest index to its end index, tagged with the ring's sample
 * rate.
 */
#include "voltmeter/recent_frames.h"

RecentFrames newestFrames(const FrameRing& ring) {
  const uint64_t from = ring.oldestIndex();
  const uint64_t to = ring.endIndex();
  if (from >= to) return {{}, {}, static_cast<double>(ring.sampleRate())};
  const std::span<const float> first = ring.slice(from, to);
  std::span<const float> second;
  // When the first slice comes back short, the second span takes the rest.
  if (first.size() < to - from) second = ring.slice(from + first.size(), to);
  return {first, second, static_cast<double>(ring.sampleRate())};
}
