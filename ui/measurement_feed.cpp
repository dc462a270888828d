#include "ui/measurement_feed.h"

#include <chrono>
#include <limits>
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
    // The counter's reading as its readout shows it; a period readout is marked as one.
    counterReading_.assign(state.FreqText.view());
    if (state.PeriodMode == 0) {
      counterReading_.push_back(' ');
      counterReading_.push_back('H');
      counterReading_.push_back('z');
    }
    ++spectrumSequence_;
  }
  if (trend_) {
    TrendReading reading = cycleTrendReading(state, clock_() - trendStart_);
    if (hires_ != nullptr && hires_->on()) {
      reading.hertz = hires_->hertz().value_or(std::numeric_limits<double>::quiet_NaN());
    }
    trend_->add(reading);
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

TrendRing& MeasurementFeed::trend() {
  if (!trend_) {
    trend_ = std::make_unique<TrendRing>();
    trendStart_ = clock_();
  }
  return *trend_;
}
