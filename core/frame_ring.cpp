/*
 * Keeps a fixed circular store of samples addressed by an ever-growing frame index at slot index %
 * capacity_, so each push overwrites the oldest slots. runStart_ and gaps_ record where the
 * present run begins, and readers bound their indices with oldestIndex and endIndex.
 */
#include "core/frame_ring.h"

#include <algorithm>

#include "core/sample_scale.h"

// A capacity of 0 becomes 1, so the modulo in every access never divides by zero.
FrameRing::FrameRing(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)),
      samples_(std::make_unique<float[]>(capacity_)) {}

void FrameRing::push(std::span<const float> samples) {
  for (const float s : samples) {
    samples_[end_ % capacity_] = s;
    ++end_;
  }
}

void FrameRing::push(std::span<const int16_t> samples) {
  for (const int16_t s : samples) {
    samples_[end_ % capacity_] = fromSixteenBits(s);
    ++end_;
  }
}

void FrameRing::markGap() {
  if (runStart_ == end_) return;  // nothing stored since the last gap
  runStart_ = end_;
  ++gaps_;
}

void FrameRing::clear() {
  markGap();
  sampleRate_ = 0;
}

uint64_t FrameRing::oldestIndex() const {
  // Only the last capacity_ frames survive. With capacity 4 and end 10, frames 6..9 are stored,
  // and a run that started at 8 makes the oldest 8.
  const uint64_t stored = end_ > capacity_ ? end_ - capacity_ : 0;
  return std::max(stored, runStart_);
}

std::span<const float> FrameRing::slice(uint64_t from, uint64_t to) const {
  if (to <= from) return {};
  const std::size_t first = from % capacity_;
  // Stops at the end of storage. With capacity 8, from 6 to 10 gives slots 6 and 7 only, and the
  // caller reads the rest starting at index 8.
  const std::size_t count =
      static_cast<std::size_t>(std::min<uint64_t>(to - from, capacity_ - first));
  return {samples_.get() + first, count};
}
