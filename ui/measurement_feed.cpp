#include "ui/measurement_feed.h"

#include <chrono>
#include <limits>
#include <string_view>
#include <utility>

#include "audio/wave_format.h"
#include "datalog/cycle_trend_reading.h"

MeasurementFeed::MeasurementFeed(Clock clock) : clock_(std::move(clock)) {}

double MeasurementFeed::steadySeconds() {
  const std::chrono::duration<double> since = std::chrono::steady_clock::now().time_since_epoch();
  return since.count();
}

void MeasurementFeed::afterCycle(const InstrumentState& state) {
  if (spectrumWanted_) {
    copySelectedChannel(state, samples_);
    sampleRate_ = captureRate(state);
    // The counter's reading as its readout shows it, with its unit: Hz, or a period's ms or
    // us (by the counter's rule: us from 1000 Hz on).
    counterReading_.assign(state.FreqText.view());
    const std::string_view unit =
        state.PeriodMode == 0 ? " Hz" : (state.FreqValue >= 1000.0 ? " us" : " ms");
    for (const char c : unit) counterReading_.push_back(c);
    ++spectrumSequence_;
  }
  if (trend_) {
    TrendReading reading = cycleTrendReading(state, clock_() - trendStart_);
    if (hires_ != nullptr && hires_->on()) {
      reading.hertz = hires_->hertz().value_or(std::numeric_limits<double>::quiet_NaN());
      reading.hertzUncertainty = hires_->uncertaintyHertz().value_or(0);
    }
    trend_->add(reading);
    trendLevelType_ = levelTypeName(state);
    ++trendSequence_;
  }
}

RecentFrames MeasurementFeed::frames() const {
  if (hires_ != nullptr) {
    const RecentFrames newest = newestFrames(hires_->ring());
    if (newest.size() >= samples_.size() && newest.sampleRate > 0) return newest;
  }
  return {{}, samples_, sampleRate_};
}

double MeasurementFeed::highResolutionHertz() const {
  if (hires_ == nullptr || !hires_->on()) return 0;
  return hires_->uncorrectedHertz().value_or(0);
}

TrendRing& MeasurementFeed::trend() {
  if (!trend_) {
    trend_ = std::make_unique<TrendRing>();
    trendStart_ = clock_();
    const std::chrono::duration<double> sinceEpoch =
        std::chrono::system_clock::now().time_since_epoch();
    trendWallClockStart_ = sinceEpoch.count();
  }
  return *trend_;
}
