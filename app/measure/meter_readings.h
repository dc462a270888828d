#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/two_channel_tap.h"
#include "core/frame_ring.h"
#include "core/instrument_state.h"
#include "counter/high_resolution_frequency.h"
#include "meters/gain_phase_meter.h"
#include "meters/intermodulation_meter.h"

// The meters' columns of the command (--two-channel, --imd): read after each cycle from the
// input's own frames, each figure empty where the meter has no reading.
//
// Two channels: level_left_v, level_right_v, gain_db, phase_deg and their standard
// uncertainties, over the newest second of both channels, at the frequency the high-resolution
// estimator reads on the left channel (the right's when the left holds no tone).
// Intermodulation: imd_percent, imd_db of the selected channel.
class MeterReadings {
 public:
  static constexpr double kSpanSeconds = 1;

  // The two-channel tap, when made, passes every frame on to `next`.
  MeterReadings(bool twoChannel, std::optional<ImdStandard> imd, AudioFrameListener& next);

  // The frames of both channels, when the two-channel meter is wanted.
  TwoChannelTap* tap() { return tap_.get(); }
  static bool wanted(bool twoChannel, std::optional<ImdStandard> imd) {
    return twoChannel || imd.has_value();
  }

  // After a cycle: the two channels from the tap's rings, the intermodulation from `selected`
  // (the ring of the channel the L/R key selects).
  void afterCycle(const InstrumentState& state, const FrameRing& selected);

  // The columns' names and their figures of the last cycle, in the same order.
  const std::vector<std::string_view>& names() const { return names_; }
  std::vector<std::optional<double>> figures() const;
  // The titles of the text output's header.
  std::vector<std::string_view> titles() const;
  // A figure as the text output shows it ("----" when empty).
  std::string text(std::size_t column) const;

  // What went wrong with a meter since the last call, once per change (empty: nothing new).
  std::string takeNotice();

 private:
  void readTwoChannels(const InstrumentState& state);
  std::optional<double> frequency();

  bool twoChannel_;
  std::optional<ImdSettings> imd_;
  std::unique_ptr<TwoChannelTap> tap_;
  std::unique_ptr<HighResolutionFrequency> leftFrequency_;
  std::unique_ptr<HighResolutionFrequency> rightFrequency_;
  std::unique_ptr<IntermodulationMeter> imdMeter_;
  std::vector<float> left_;
  std::vector<float> right_;
  std::vector<std::string_view> names_;
  GainPhaseReading gainPhase_;
  std::array<std::optional<double>, 4> volts_{};  // left, right and their uncertainties
  ImdReading imdReading_;
  std::string lastGainPhaseProblem_;
  std::string lastImdProblem_;
  std::string notice_;
};
