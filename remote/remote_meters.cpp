#include "remote/remote_meters.h"

#include <algorithm>

#include "voltmeter/recent_frames.h"

namespace {

constexpr double kSpanSeconds = 1;

}  // namespace

void copyNewestFrames(const FrameRing& ring, std::size_t frames, std::vector<float>& out) {
  const uint64_t end = ring.endIndex();
  const uint64_t from = std::max(ring.oldestIndex(), end - std::min<uint64_t>(end, frames));
  out.resize(static_cast<std::size_t>(end - from));
  std::size_t done = 0;
  for (uint64_t at = from; at < end;) {
    const std::span<const float> piece = ring.slice(at, end);
    std::copy(piece.begin(), piece.end(), out.begin() + static_cast<std::ptrdiff_t>(done));
    done += piece.size();
    at += piece.size();
  }
}

RemoteMeters::RemoteMeters(const FrameRing& left, const FrameRing& right, const FrameRing& selected)
    : left_(left),
      right_(right),
      selected_(selected),
      leftFrequency_(std::make_unique<HighResolutionFrequency>()),
      rightFrequency_(std::make_unique<HighResolutionFrequency>()),
      imdMeter_(std::make_unique<IntermodulationMeter>()) {
  const auto most = static_cast<std::size_t>(kSpanSeconds * HighResolutionFrequency::kHighestRate);
  leftFrames_.reserve(most);
  rightFrames_.reserve(most);
}

const GainPhaseReading& RemoteMeters::gainPhase(uint64_t cycle) {
  if (gainPhaseCycle_ == cycle) return gainPhase_;
  const double rate = left_.sampleRate();
  const auto frames = static_cast<std::size_t>(kSpanSeconds * rate);
  copyNewestFrames(left_, frames, leftFrames_);
  copyNewestFrames(right_, frames, rightFrames_);
  // The tone's frequency as the high-resolution counter reads it, on the left or else the right.
  HighResolutionReading tone = leftFrequency_->read(left_);
  if (!tone.present) tone = rightFrequency_->read(right_);
  gainPhase_ = measureGainPhase(leftFrames_, rightFrames_, rate, tone.present ? tone.hertz : 0);
  gainPhaseCycle_ = cycle;
  return gainPhase_;
}

const ImdReading& RemoteMeters::intermodulation(uint64_t cycle, ImdStandard standard) {
  if (imdCycle_ == cycle && imdStandard_ == standard) return imd_;
  imd_ = imdMeter_->read(newestFrames(selected_), imdSettings(standard));
  imdCycle_ = cycle;
  imdStandard_ = standard;
  return imd_;
}
