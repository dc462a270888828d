#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// The last frames of one input channel at the input's full resolution (each sample a fraction
// of full scale, -1 .. 1, at the input's own rate), each known by its frame index: 0 for the
// first frame ever stored, counting on across gaps. A gap (sound lost, capture restarted, another
// device, rate or channel) starts a new run; frames of an earlier run are never read together with
// those after the gap. The storage is allocated once, at construction.
class FrameRing {
 public:
  explicit FrameRing(std::size_t capacity);

  std::size_t capacity() const { return capacity_; }

  // Stores frames that follow the newest one without a gap.
  void push(std::span<const float> samples);
  // The same for 16-bit samples (a 16-bit input), each step 1/32768 of full scale.
  void push(std::span<const int16_t> samples);
  // The next frame starts a new run.
  void markGap();
  // Forgets every frame and the sample rate; the next frame starts a new run.
  void clear();

  // The sample rate of the frames stored since the last gap (0 when not known).
  uint32_t sampleRate() const { return sampleRate_; }
  void setSampleRate(uint32_t rate) { sampleRate_ = rate; }

  // The index the next frame will get.
  uint64_t endIndex() const { return end_; }
  // The index of the first frame after the last gap.
  uint64_t runStart() const { return runStart_; }
  // Grows by one at every gap.
  uint64_t gapCount() const { return gaps_; }
  // The oldest frame that is both stored and of the present run.
  uint64_t oldestIndex() const;
  // The sample of frame `index`, oldestIndex() <= index < endIndex().
  float at(uint64_t index) const { return samples_[index % capacity_]; }
  // Frames `from` up to `to` (exclusive) as they lie in storage: all of them, or the part up to
  // the end of the storage when they wrap round it.
  std::span<const float> slice(uint64_t from, uint64_t to) const;

 private:
  std::size_t capacity_;
  std::unique_ptr<float[]> samples_;
  uint64_t end_ = 0;
  uint64_t runStart_ = 0;
  uint64_t gaps_ = 0;
  uint32_t sampleRate_ = 0;
};
