#include "app/measure/capture_timeline.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

CaptureTimeline::Clock steadyClock() {
  const auto start = std::chrono::steady_clock::now();
  return [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
}

}  // namespace

CaptureTimeline::CaptureTimeline(AudioFrameListener& next, Clock clock)
    : next_(next), clock_(clock ? std::move(clock) : steadyClock()) {}

// The first break since the last reading is where the gap began.
void CaptureTimeline::gap() {
  if (!gapSeconds_) gapSeconds_ = std::max(clock_(), lastSeconds_);
}

void CaptureTimeline::deliveryStarted(uint32_t sampleRate) {
  if (started_) gap();
  started_ = true;
  running_ = true;
  expected_ = 0;
  next_.deliveryStarted(sampleRate);
}

void CaptureTimeline::framesDelivered(uint64_t firstFrame, std::span<const float> interleaved) {
  if (running_ && firstFrame != expected_) gap();
  expected_ = firstFrame + interleaved.size() / 2;
  next_.framesDelivered(firstFrame, interleaved);
}

void CaptureTimeline::deliveryStopped() {
  if (running_) gap();
  running_ = false;
  next_.deliveryStopped();
}

CaptureTimeline::Stamp CaptureTimeline::readingCompleted(double bufferSeconds) {
  Stamp stamp;
  stamp.gapSeconds = std::exchange(gapSeconds_, std::nullopt);
  const double floor = stamp.gapSeconds ? *stamp.gapSeconds : lastSeconds_;
  stamp.seconds = std::max(clock_() - bufferSeconds, floor);
  lastSeconds_ = stamp.seconds;
  return stamp;
}
