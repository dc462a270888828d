#pragma once

#include <memory>
#include <optional>

#include "audio/frame_tap.h"
#include "core/frame_ring.h"
#include "core/instrument_state.h"
#include "counter/high_resolution_average.h"
#include "counter/high_resolution_frequency.h"
#include "counter/high_resolution_readout.h"

// The high-resolution frequency as the instrument runs it: the tap that the sound input feeds,
// the ring of the last 10 s of the selected channel, the estimator, its AVE Fr average and the
// timebase correction. Off until the operator turns it on; while off the ring still fills, so
// that turning it on reads at once. Everything is allocated at construction.
class HighResolutionCounter {
 public:
  static constexpr double kRingSeconds = HighResolutionFrequency::kLongestGateSeconds;

  HighResolutionCounter();

  // For AudioInput::setFrameListener.
  AudioFrameListener& frameListener() { return tap_; }
  const FrameRing& ring() const { return *ring_; }

  bool on() const { return on_; }
  void setOn(bool on);
  // 0.1, 1 or 10 s; anything else is taken as 1 s.
  void setGateSeconds(double seconds);
  double gateSeconds() const { return estimator_->gateSeconds(); }
  // The selected input's clock error (0: none); readings are corrected by it.
  void setClockErrorPpm(double ppm) { clockErrorPpm_ = ppm; }
  double clockErrorPpm() const { return clockErrorPpm_; }

  // The ring follows the channel the L/R key selects (the spectrum reads it whether or not
  // high resolution is on); a change is a gap.
  void selectChannel(int rightChannel) { tap_.selectChannel(rightChannel); }

  // Reads the gate after a cycle's buffer (the channel as the L/R key selects it) and keeps
  // the reading and its average.
  void update(const InstrumentState& state);

  // The newest reading in hertz of the sound card's clock, not corrected, nothing when no tone.
  std::optional<double> uncorrectedHertz() const;
  // The newest reading corrected by the clock error.
  std::optional<double> hertz() const;
  // The standard uncertainty (k = 1) of hertz(): the reading's own and the clock correction's,
  // nothing when no tone.
  std::optional<double> uncertaintyHertz() const;
  // The frequency in hertz the display shows: the corrected reading, or its average with AVE Fr.
  std::optional<double> shownHertz(const InstrumentState& state) const;
  // What the frequency display shows: the reading, or its average with AVE Fr, as frequency or
  // period, with the digits the gate supports. Nothing: no reading ("----").
  std::optional<HighResolutionText> readout(const InstrumentState& state) const;

 private:
  std::unique_ptr<FrameRing> ring_;
  FrameTap tap_;
  std::unique_ptr<HighResolutionFrequency> estimator_;
  std::unique_ptr<HighResolutionAverage> average_;
  HighResolutionReading reading_;
  bool on_ = false;
  double clockErrorPpm_ = 0;
};

// The standard uncertainty of a clock correction given to two decimals of a ppm (as the
// timebase calibration prints it): the rounding's, in ppm.
inline constexpr double kClockCorrectionUncertaintyPpm = 0.005 / 1.7320508075688772;

// The gate times the operator chooses from.
inline constexpr double kHighResolutionGates[] = {0.1, 1.0, 10.0};
// Whether `seconds` is one of them.
bool isHighResolutionGate(double seconds);
