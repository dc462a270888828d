#include "remote/remote_distortion.h"

#include "audio/wave_format.h"

RemoteDistortion::RemoteDistortion() : analyzer_(std::make_unique<DistortionAnalyzer>()) {}

const DistortionFigures& RemoteDistortion::figures(const InstrumentState& state, uint64_t cycle) {
  if (analysed_ && analysedCycle_ == cycle) return figures_;
  copySelectedChannel(state, samples_);
  figures_ = distortionFigures(analyzer_->analyse(samples_, captureRate(state), settings_), state);
  analysedCycle_ = cycle;
  analysed_ = true;
  return figures_;
}

void RemoteDistortion::setSettings(const DistortionSettings& settings) {
  settings_ = settings;
  analyzer_->restartAverage();
  analysed_ = false;
}
