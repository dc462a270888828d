#include "audio/frame_tap.h"

#include <algorithm>
#include <array>

#include "core/sample_scale.h"

void AudioFrameListener::framesDelivered(uint64_t firstFrame,
                                         std::span<const int16_t> interleaved) {
  constexpr std::size_t kFrames = 512;
  std::array<float, 2 * kFrames> full{};
  const std::size_t frames = interleaved.size() / 2;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(kFrames, frames - done);
    for (std::size_t i = 0; i < 2 * n; ++i) full[i] = fromSixteenBits(interleaved[2 * done + i]);
    framesDelivered(firstFrame + done, std::span<const float>(full.data(), 2 * n));
    done += n;
  }
}

void FrameTap::selectChannel(int rightChannel) {
  const int channel = rightChannel != 0 ? 1 : 0;
  if (channel == channel_) return;
  channel_ = channel;
  ring_.markGap();
}

void FrameTap::deliveryStarted(uint32_t sampleRate) {
  ring_.markGap();
  ring_.setSampleRate(sampleRate);
  running_ = true;
  expected_ = 0;
}

void FrameTap::framesDelivered(uint64_t firstFrame, std::span<const float> interleaved) {
  if (!running_) return;
  if (firstFrame != expected_) ring_.markGap();
  const std::size_t frames = interleaved.size() / 2;
  expected_ = firstFrame + frames;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min<std::size_t>(kChunk, frames - done);
    for (std::size_t i = 0; i < n; ++i) {
      chunk_[i] = interleaved[2 * (done + i) + static_cast<std::size_t>(channel_)];
    }
    ring_.push(std::span<const float>(chunk_.data(), n));
    done += n;
  }
}

void FrameTap::deliveryStopped() {
  running_ = false;
  ring_.markGap();
}
