#include "app/measure/meter_readings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "remote/remote_meters.h"
#include "voltmeter/magnitude_spectrum_scale.h"

namespace {

constexpr std::string_view kTwoChannelNames[] = {"level_left_v",
                                                 "level_right_v",
                                                 "gain_db",
                                                 "phase_deg",
                                                 "level_left_uncertainty_v",
                                                 "level_right_uncertainty_v",
                                                 "gain_uncertainty_db",
                                                 "phase_uncertainty_deg"};
constexpr std::string_view kTwoChannelTitles[] = {"Left V",    "Right V",    "Gain dB",
                                                  "Phase deg", "u Left V",   "u Right V",
                                                  "u Gain dB", "u Phase deg"};
constexpr int kTwoChannelDecimals[] = {6, 6, 4, 3, 6, 6, 4, 3};
constexpr std::string_view kImdNames[] = {"imd_percent", "imd_db"};
constexpr std::string_view kImdTitles[] = {"IMD %", "IMD dB"};
constexpr int kImdDecimals[] = {5, 2};
constexpr double kSampleUnits = 32768;

}  // namespace

MeterReadings::MeterReadings(bool twoChannel, std::optional<ImdStandard> imd,
                             AudioFrameListener& next)
    : twoChannel_(twoChannel) {
  if (twoChannel_) {
    tap_ = std::make_unique<TwoChannelTap>(next, kMeterRingSeconds);
    leftFrequency_ = std::make_unique<HighResolutionFrequency>();
    rightFrequency_ = std::make_unique<HighResolutionFrequency>();
    const auto most =
        static_cast<std::size_t>(kSpanSeconds * HighResolutionFrequency::kHighestRate);
    left_.reserve(most);
    right_.reserve(most);
    names_.assign(std::begin(kTwoChannelNames), std::end(kTwoChannelNames));
  }
  if (imd) {
    imd_ = imdSettings(*imd);
    imdMeter_ = std::make_unique<IntermodulationMeter>();
    names_.insert(names_.end(), std::begin(kImdNames), std::end(kImdNames));
  }
}

std::optional<double> MeterReadings::frequency() {
  const HighResolutionReading left = leftFrequency_->read(tap_->left());
  if (left.present) return left.hertz;
  const HighResolutionReading right = rightFrequency_->read(tap_->right());
  if (right.present) return right.hertz;
  return std::nullopt;
}

void MeterReadings::readTwoChannels(const InstrumentState& state) {
  const FrameRing& left = tap_->left();
  const double rate = left.sampleRate();
  const auto frames = static_cast<std::size_t>(kSpanSeconds * rate);
  copyNewestFrames(left, frames, left_);
  copyNewestFrames(tap_->right(), frames, right_);
  gainPhase_ = measureGainPhase(left_, right_, rate, frequency().value_or(0));
  volts_ = {};
  if (gainPhase_.present()) {
    volts_ = {levelVolts(gainPhase_.leftRms * kSampleUnits, state),
              levelVolts(gainPhase_.rightRms * kSampleUnits, state),
              levelVolts(gainPhase_.leftRmsUncertainty * kSampleUnits, state),
              levelVolts(gainPhase_.rightRmsUncertainty * kSampleUnits, state)};
  }
  const std::string problem(gainPhaseProblemText(gainPhase_.problem));
  // Too few frames is the start of every input, not a fault.
  if (problem != lastGainPhaseProblem_ && !problem.empty() &&
      gainPhase_.problem != GainPhaseProblem::TooFewFrames) {
    notice_ += "two channels: " + problem;
  }
  lastGainPhaseProblem_ = problem;
}

void MeterReadings::afterCycle(const InstrumentState& state, const FrameRing& selected) {
  if (twoChannel_ && tap_) readTwoChannels(state);
  if (imd_) {
    imdReading_ = imdMeter_->read(newestFrames(selected), *imd_);
    const std::string problem(imdProblemText(imdReading_.problem, *imd_));
    if (problem != lastImdProblem_ && !problem.empty() &&
        imdReading_.problem != ImdProblem::TooFewFrames) {
      if (!notice_.empty()) notice_ += "; ";
      notice_ += "intermodulation: " + problem;
    }
    lastImdProblem_ = problem;
  }
}

std::vector<std::optional<double>> MeterReadings::figures() const {
  std::vector<std::optional<double>> out;
  out.reserve(names_.size());
  if (twoChannel_) {
    const bool present = gainPhase_.present();
    const auto when = [present](double value) {
      return present ? std::optional<double>(value) : std::nullopt;
    };
    out.insert(
        out.end(),
        {volts_[0], volts_[1], when(gainPhase_.gainDb), when(gainPhase_.phaseDegrees), volts_[2],
         volts_[3], when(gainPhase_.gainUncertaintyDb), when(gainPhase_.phaseUncertaintyDegrees)});
  }
  if (imd_) {
    const bool present = imdReading_.present() && imdReading_.ratio > 0;
    out.push_back(imdReading_.present() ? std::optional<double>(imdReading_.percent())
                                        : std::nullopt);
    out.push_back(present ? std::optional<double>(imdReading_.db()) : std::nullopt);
  }
  return out;
}

std::vector<std::string_view> MeterReadings::titles() const {
  std::vector<std::string_view> out;
  if (twoChannel_)
    out.insert(out.end(), std::begin(kTwoChannelTitles), std::end(kTwoChannelTitles));
  if (imd_) out.insert(out.end(), std::begin(kImdTitles), std::end(kImdTitles));
  return out;
}

std::string MeterReadings::text(std::size_t column) const {
  const auto values = figures();
  if (column >= values.size() || !values[column]) return "----";
  std::size_t index = column;
  int decimals = 0;
  if (twoChannel_ && index < std::size(kTwoChannelDecimals)) {
    decimals = kTwoChannelDecimals[index];
  } else {
    if (twoChannel_) index -= std::size(kTwoChannelDecimals);
    decimals = kImdDecimals[std::min<std::size_t>(index, 1)];
  }
  char out[48];
  std::snprintf(out, sizeof out, "%.*f", decimals, *values[column]);
  return out;
}

std::string MeterReadings::takeNotice() {
  std::string notice;
  notice.swap(notice_);
  return notice;
}
