#include "audio/high_resolution_counter.h"

#include <algorithm>
#include <cmath>

#include "counter/timebase_correction.h"

namespace {

constexpr uint32_t kHighestRate = HighResolutionFrequency::kHighestRate;
// Room beyond the longest gate for the buffers delivered while a cycle runs.
constexpr std::size_t kSpareFrames = 4 * 4096;

}  // namespace

bool isHighResolutionGate(double seconds) {
  return std::any_of(std::begin(kHighResolutionGates), std::end(kHighResolutionGates),
                     [seconds](double gate) { return gate == seconds; });
}

HighResolutionCounter::HighResolutionCounter()
    : ring_(std::make_unique<FrameRing>(static_cast<std::size_t>(kRingSeconds * kHighestRate) +
                                        kSpareFrames)),
      tap_(*ring_),
      estimator_(std::make_unique<HighResolutionFrequency>()),
      average_(std::make_unique<HighResolutionAverage>()) {}

void HighResolutionCounter::setOn(bool on) {
  on_ = on;
  reading_ = {};
  average_->clear();
}

void HighResolutionCounter::setGateSeconds(double seconds) {
  estimator_->setGateSeconds(isHighResolutionGate(seconds) ? seconds : 1.0);
  reading_ = {};
  average_->clear();
}

void HighResolutionCounter::update(const InstrumentState& state) {
  tap_.selectChannel(state.RightChannel);
  const double previousSpan = reading_.present ? reading_.spanSeconds : 0;
  reading_ = estimator_->read(*ring_);
  if (!reading_.present) {
    average_->clear();
    return;
  }
  // A span that shrank to less than half is a gate begun afresh: a new tone or a gap.
  average_->add(reading_.hertz, state.AveCount, reading_.spanSeconds < 0.5 * previousSpan);
}

std::optional<double> HighResolutionCounter::uncorrectedHertz() const {
  if (!reading_.present) return std::nullopt;
  return reading_.hertz;
}

std::optional<double> HighResolutionCounter::hertz() const {
  if (!reading_.present) return std::nullopt;
  return correctedForClock(reading_.hertz, clockErrorPpm_);
}

std::optional<double> HighResolutionCounter::uncertaintyHertz() const {
  if (!reading_.present) return std::nullopt;
  const double own = reading_.uncertaintyHertz * correctedForClock(1.0, clockErrorPpm_);
  const double clock =
      clockErrorPpm_ != 0 ? reading_.hertz * kClockCorrectionUncertaintyPpm * 1e-6 : 0;
  return std::hypot(own, clock);
}

std::optional<double> HighResolutionCounter::shownHertz(const InstrumentState& state) const {
  if (!reading_.present) return std::nullopt;
  const double shown = state.AveFreqOn == 1 ? average_->mean() : reading_.hertz;
  return correctedForClock(shown, clockErrorPpm_);
}

std::optional<HighResolutionText> HighResolutionCounter::readout(
    const InstrumentState& state) const {
  const auto shown = shownHertz(state);
  if (!shown) return std::nullopt;
  // The clock correction's own uncertainty may take a digit more.
  const int digits =
      HighResolutionFrequency::digitsFor(*shown, *uncertaintyHertz(), reading_.significantDigits);
  return highResolutionText(*shown, digits, state.PeriodMode != 0);
}
