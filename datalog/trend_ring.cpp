#include "datalog/trend_ring.h"

#include <algorithm>
#include <cmath>

TrendRing::TrendRing() {
  raw_.items.resize(kRawCapacity);
  seconds_.items.resize(kSecondCapacity);
  minutes_.items.resize(kMinuteCapacity);
}

void TrendRing::clear() {
  raw_.first = raw_.size = 0;
  seconds_.first = seconds_.size = 0;
  minutes_.first = minutes_.size = 0;
  lastSeconds_ = 0;
}

void TrendRing::add(TrendReading reading) {
  if (!std::isfinite(reading.seconds)) return;
  if (!empty()) reading.seconds = std::max(reading.seconds, lastSeconds_);
  lastSeconds_ = reading.seconds;
  raw_.push(reading);
  addToSteps(seconds_, 1, reading);
  addToSteps(minutes_, 60, reading);
}

void TrendRing::addToSteps(StepRing& ring, double stepSeconds, const TrendReading& reading) {
  const double start = std::floor(reading.seconds / stepSeconds) * stepSeconds;
  if (ring.size == 0 || ring.back().startSeconds != start) {
    TrendStep step;
    step.startSeconds = start;
    step.stepSeconds = stepSeconds;
    ring.push(step);
  }
  TrendStep& step = ring.back();
  step.hertz.add(reading.hertz);
  step.volts.add(reading.volts);
  step.hertzUncertainty = widerUncertainty(step.hertzUncertainty, reading.hertzUncertainty);
}

TrendStep TrendRing::summary(double spanSeconds) const {
  TrendStep total;
  total.startSeconds = lastSeconds_ - spanSeconds;
  total.stepSeconds = spanSeconds;
  forEachStep(spanSeconds, [&total](const TrendStep& step) {
    total.hertz.merge(step.hertz);
    total.volts.merge(step.volts);
    total.hertzUncertainty = widerUncertainty(total.hertzUncertainty, step.hertzUncertainty);
  });
  return total;
}

std::size_t TrendRing::fold(double spanSeconds, std::span<TrendStep> columns) const {
  if (columns.empty() || !(spanSeconds > 0)) return 0;
  const double from = lastSeconds_ - spanSeconds;
  const double width = spanSeconds / static_cast<double>(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    columns[c] = TrendStep{};
    columns[c].startSeconds = from + width * static_cast<double>(c);
    columns[c].stepSeconds = width;
  }
  forEachStep(spanSeconds, [&](const TrendStep& step) {
    const double offset = std::max(0.0, (step.startSeconds - from) / width);
    const auto c = std::min(columns.size() - 1, static_cast<std::size_t>(offset));
    columns[c].hertz.merge(step.hertz);
    columns[c].volts.merge(step.volts);
    columns[c].hertzUncertainty =
        widerUncertainty(columns[c].hertzUncertainty, step.hertzUncertainty);
  });
  std::size_t filled = 0;
  for (const TrendStep& column : columns) {
    if (column.hertz.count > 0 || column.volts.count > 0) ++filled;
  }
  return filled;
}

std::size_t TrendRing::memoryBytes() const {
  return sizeof(*this) + raw_.items.capacity() * sizeof(TrendReading) +
         (seconds_.items.capacity() + minutes_.items.capacity()) * sizeof(TrendStep);
}
