#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/frame_ring.h"

// Hears every frame the sound card delivers, whether or not a buffer is handed over. Calls
// arrive on the instrument's one thread, inside the input's own delivery: keep them short.
class AudioFrameListener {
 public:
  virtual ~AudioFrameListener() = default;
  // The device opened at `sampleRate`: frame indexes start again at 0.
  virtual void deliveryStarted(uint32_t sampleRate) = 0;
  // Interleaved stereo frames at the input's full resolution (fractions of full scale), the
  // first with device frame index `firstFrame`.
  virtual void framesDelivered(uint64_t firstFrame, std::span<const float> interleaved) = 0;
  // The same for 16-bit frames (a 16-bit input), each step 1/32768 of full scale.
  void framesDelivered(uint64_t firstFrame, std::span<const int16_t> interleaved);
  // The device stopped (reset, closed, failed): what follows is not continuous with before.
  virtual void deliveryStopped() = 0;
};

// The tap: the selected channel of every delivered frame into the ring of the last frames.
// Anything that breaks the sound's continuity is a gap of the ring: a jump of the frame index
// (frames lost), a restart or stop of the device (another device or rate comes that way), and
// a change of the selected channel. Allocates nothing.
class FrameTap : public AudioFrameListener {
 public:
  explicit FrameTap(FrameRing& ring) : ring_(ring) {}

  // 0 for the left channel, anything else for the right (RightChannel's rule). A change takes
  // effect at the next frame and is a gap.
  void selectChannel(int rightChannel);

  using AudioFrameListener::framesDelivered;
  void deliveryStarted(uint32_t sampleRate) override;
  void framesDelivered(uint64_t firstFrame, std::span<const float> interleaved) override;
  void deliveryStopped() override;

 private:
  static constexpr int kChunk = 512;

  FrameRing& ring_;
  int channel_ = 0;
  bool running_ = false;
  uint64_t expected_ = 0;  // the device frame index that follows without a gap
  std::array<float, kChunk> chunk_{};
};
