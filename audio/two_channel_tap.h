#pragma once

#include <array>
#include <memory>

#include "audio/frame_tap.h"
#include "core/frame_ring.h"

// Seconds of both channels the meters keep: the newest second they read, and room for the
// frequency's gate and the buffers delivered while a cycle runs.
inline constexpr double kMeterRingSeconds = 2;

// Both channels of every delivered frame into two rings of the last frames (the left's and the
// right's, frame for frame alike), for the meters that compare the channels; every call is
// passed on to the next listener (the high-resolution counter's tap). A jump of the frame index
// and a restart or stop of the device are gaps of both rings. Allocated at construction.
class TwoChannelTap : public AudioFrameListener {
 public:
  // Rings of `seconds` at the highest rate the counter reads.
  TwoChannelTap(AudioFrameListener& next, double seconds);

  const FrameRing& left() const { return *left_; }
  const FrameRing& right() const { return *right_; }

  using AudioFrameListener::framesDelivered;
  void deliveryStarted(uint32_t sampleRate) override;
  void framesDelivered(uint64_t firstFrame, std::span<const float> interleaved) override;
  void deliveryStopped() override;

 private:
  static constexpr int kChunk = 512;

  AudioFrameListener& next_;
  std::unique_ptr<FrameRing> left_;
  std::unique_ptr<FrameRing> right_;
  bool running_ = false;
  uint64_t expected_ = 0;
  std::array<float, kChunk> leftChunk_{};
  std::array<float, kChunk> rightChunk_{};
};
