#include "app/measure/cycle_analysis.h"

#include <array>

#include "datalog/cycle_trend_reading.h"

CycleAnalysis::CycleAnalysis(const MeasureOptions& options) : thd_(options.thd) {
  if (!options.plotPath.empty()) trend_ = std::make_unique<TrendRing>();
  if (!options.spectrumPath.empty()) {
    powerSum_.assign(DistortionAnalyzer::kBins, 0.0);
    average_.assign(DistortionAnalyzer::kBins, 0.0);
  }
}

bool CycleAnalysis::wanted(const MeasureOptions& options) {
  return options.thd || !options.plotPath.empty() || !options.spectrumPath.empty();
}

void CycleAnalysis::afterCycle(const InstrumentState& state, uint32_t sampleRate) {
  sampleRate_ = sampleRate;
  if (trend_) trend_->add(cycleTrendReading(state, seconds_));
  if (thd_ || !powerSum_.empty()) {
    std::array<int16_t, DistortionAnalyzer::kPoints> samples;
    copySelectedChannel(state, samples);
    const DistortionReading& reading = analyzer_->analyse(samples, sampleRate);
    figures_ = distortionFigures(reading, state);
    const auto level = analyzer_->spectrum().toneLevel;
    for (std::size_t k = 0; k < powerSum_.size(); ++k) powerSum_[k] += level[k];
  }
  ++cycles_;
  seconds_ = static_cast<double>(cycles_ * kBufferFrames) / sampleRate;
}

std::string CycleAnalysis::columns() const {
  std::string text;
  if (!thd_) return text;
  for (int i = 0; i < kDistortionFigureCount; ++i) {
    text.append(", ").append(distortionFigureText(figures_, i));
  }
  return text;
}

std::string CycleAnalysis::headerColumns() const {
  if (!thd_) return {};
  return ", Fundamental Hz, Fundamental V, THD %, THD dB, THD+N %, THD+N dB, SINAD dB";
}

PowerSpectrum CycleAnalysis::averageSpectrum() const {
  PowerSpectrum s;
  s.binHz = static_cast<double>(sampleRate_) / DistortionAnalyzer::kPoints;
  s.enbwBins = analyzer_->enbwBins();
  if (cycles_ == 0 || powerSum_.empty()) return s;
  for (std::size_t k = 0; k < powerSum_.size(); ++k) {
    average_[k] = powerSum_[k] / static_cast<double>(cycles_);
  }
  s.toneLevel = average_;
  return s;
}

DistortionFigures CycleAnalysis::averageFigures(const InstrumentState& state) const {
  return distortionFigures(readDistortion(averageSpectrum()), state);
}
