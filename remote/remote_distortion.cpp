#include "remote/remote_distortion.h"

#include "audio/wave_format.h"
#include "voltmeter/recent_frames.h"

RemoteDistortion::RemoteDistortion() : analyzer_(std::make_unique<DistortionAnalyzer>()) {}

const DistortionFigures& RemoteDistortion::figures(const InstrumentState& state, uint64_t cycle,
                                                   const FrameRing* ring) {
  if (analysed_ && analysedCycle_ == cycle) return figures_;
  RecentFrames frames = ring != nullptr ? newestFrames(*ring) : RecentFrames{};
  if (frames.size() < samples_.size() || !(frames.sampleRate > 0)) {
    copySelectedChannel(state, samples_);
    frames = RecentFrames{{}, samples_, static_cast<double>(captureRate(state))};
  }
  figures_ = distortionFigures(analyzer_->analyse(frames, settings_), state);
  analysedCycle_ = cycle;
  analysed_ = true;
  return figures_;
}

void RemoteDistortion::setSettings(const DistortionSettings& settings) {
  settings_ = settings;
  analyzer_->restartAverage();
  analysed_ = false;
}
