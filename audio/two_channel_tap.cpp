#include "audio/two_channel_tap.h"

#include <algorithm>

#include "counter/high_resolution_frequency.h"

TwoChannelTap::TwoChannelTap(AudioFrameListener& next, double seconds)
    : next_(next),
      left_(std::make_unique<FrameRing>(
          static_cast<std::size_t>(seconds * HighResolutionFrequency::kHighestRate) + 4 * 4096)),
      right_(std::make_unique<FrameRing>(left_->capacity())) {}

void TwoChannelTap::deliveryStarted(uint32_t sampleRate) {
  for (FrameRing* ring : {left_.get(), right_.get()}) {
    ring->markGap();
    ring->setSampleRate(sampleRate);
  }
  running_ = true;
  expected_ = 0;
  next_.deliveryStarted(sampleRate);
}

void TwoChannelTap::framesDelivered(uint64_t firstFrame, std::span<const float> interleaved) {
  if (running_) {
    if (firstFrame != expected_) {
      left_->markGap();
      right_->markGap();
    }
    const std::size_t frames = interleaved.size() / 2;
    expected_ = firstFrame + frames;
    for (std::size_t done = 0; done < frames;) {
      const std::size_t n = std::min<std::size_t>(kChunk, frames - done);
      for (std::size_t i = 0; i < n; ++i) {
        leftChunk_[i] = interleaved[2 * (done + i)];
        rightChunk_[i] = interleaved[2 * (done + i) + 1];
      }
      left_->push(std::span<const float>(leftChunk_.data(), n));
      right_->push(std::span<const float>(rightChunk_.data(), n));
      done += n;
    }
  }
  next_.framesDelivered(firstFrame, interleaved);
}

void TwoChannelTap::deliveryStopped() {
  running_ = false;
  left_->markGap();
  right_->markGap();
  next_.deliveryStopped();
}
