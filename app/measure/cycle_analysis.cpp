#include "app/measure/cycle_analysis.h"

#include <algorithm>
#include <cmath>

#include "datalog/cycle_trend_reading.h"

CycleAnalysis::CycleAnalysis(const MeasureOptions& options)
    : thd_(options.thd),
      spectrum_(!options.spectrumPath.empty()),
      settings_{options.lastHarmonic, options.averages} {
  if (!options.plotPath.empty()) trend_ = std::make_unique<TrendRing>();
  if (FlutterNoiseColumns::wanted(options)) {
    meters_ = std::make_unique<FlutterNoiseColumns>(options);
  }
}

bool CycleAnalysis::wanted(const MeasureOptions& options) {
  return options.thd || !options.plotPath.empty() || !options.spectrumPath.empty() ||
         FlutterNoiseColumns::wanted(options);
}

void CycleAnalysis::readMeters(const FrameRing& ring) {
  if (meters_) meters_->update(ring);
}

void CycleAnalysis::afterCycle(const InstrumentState& state, uint32_t sampleRate) {
  afterCycle(state, RecentFrames{}, sampleRate);
}

void CycleAnalysis::afterCycle(const InstrumentState& state, const RecentFrames& newest,
                               uint32_t cycleRate, double toneHertz) {
  sampleRate_ = cycleRate;
  if (trend_) trend_->add(cycleTrendReading(state, seconds_));
  if (thd_ || spectrum_) {
    // The input's own frames when there are a buffer's worth since the last gap; else the
    // cycle's buffer.
    RecentFrames frames = newest;
    if (frames.size() < samples_.size() || !(frames.sampleRate > 0)) {
      copySelectedChannel(state, samples_);
      frames = RecentFrames{{}, samples_, static_cast<double>(cycleRate)};
    }
    settings_.toneHertz = toneHertz;
    const DistortionReading& reading = analyzer_->analyse(frames, settings_);
    figures_ = distortionFigures(reading, state);
    if (spectrum_) addToAverage(analyzer_->spectrum(), frames.sampleRate);
  }
  ++cycles_;
  seconds_ = static_cast<double>(cycles_ * kBufferFrames) / cycleRate;
}

// Spectra of one length and rate are summed; another length (the fundamental moved) starts the
// sum again, so the picture shows the input since its tone last changed.
void CycleAnalysis::addToAverage(const PowerSpectrum& s, double rate) {
  if (s.toneLevel.empty()) return;
  if (s.toneLevel.size() != powerSum_.size() || s.binHz != binHz_) {
    powerSum_.assign(s.toneLevel.size(), 0.0);
    average_.assign(s.toneLevel.size(), 0.0);
    summed_ = 0;
    summedSeconds_ = 0;
    binHz_ = s.binHz;
  }
  for (std::size_t k = 0; k < powerSum_.size(); ++k) powerSum_[k] += s.toneLevel[k];
  ++summed_;
  summedSeconds_ += static_cast<double>(kBufferFrames) / sampleRate_;
  enbwBins_ = s.enbwBins;
  points_ = static_cast<double>(2 * (s.toneLevel.size() - 1));
  rate_ = rate;
}

std::string CycleAnalysis::columns() const {
  std::string text;
  if (thd_) {
    for (int i = 0; i < kDistortionFigureCount; ++i) {
      text.append(", ").append(distortionFigureText(figures_, i));
    }
  }
  if (meters_) {
    for (int i = 0; i < meters_->count(); ++i) text.append(", ").append(meters_->text(i));
  }
  return text;
}

std::string CycleAnalysis::headerColumns() const {
  std::string text;
  if (thd_) {
    for (const std::string_view title : kDistortionFigureTitles) text.append(", ").append(title);
  }
  if (meters_) {
    for (int i = 0; i < meters_->count(); ++i) text.append(", ").append(meters_->title(i));
  }
  return text;
}

PowerSpectrum CycleAnalysis::averageSpectrum() const {
  PowerSpectrum s;
  s.binHz = binHz_ > 0 ? binHz_ : static_cast<double>(sampleRate_) / kBufferFrames;
  s.enbwBins = enbwBins_;
  if (summed_ == 0) return s;
  for (std::size_t k = 0; k < powerSum_.size(); ++k) {
    average_[k] = powerSum_[k] / static_cast<double>(summed_);
  }
  s.toneLevel = average_;
  // Overlapping analyses are not independent: count the lengths of sound they span.
  const double independent = std::floor(summedSeconds_ * rate_ / points_);
  s.averages = static_cast<int>(std::clamp(independent, 1.0, static_cast<double>(summed_)));
  return s;
}

DistortionFigures CycleAnalysis::averageFigures(const InstrumentState& state) const {
  return distortionFigures(readDistortion(averageSpectrum(), settings_.lastHarmonic), state);
}

DistortionReading CycleAnalysis::averageReading() const {
  return readDistortion(averageSpectrum(), settings_.lastHarmonic);
}
