#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The synchronized exponential sweep that measures a frequency response: its instantaneous
// frequency rises as startHz * exp(t / rateSeconds), and rateSeconds * startHz is a whole
// number, so the sweep begins on a zero crossing and its k-th harmonic is the sweep itself
// rateSeconds * ln(k) earlier. After deconvolution each harmonic's impulse response therefore
// lies at a known place before the linear one, in phase with it.
// The sweep runs from an octave below the band to a little above it; the fades in and out lie
// in those margins, so the whole band is swept at full level.
struct SweepDesign {
  double sampleRate = 0;
  double bandLow = 0;  // the band that is measured, Hz
  double bandHigh = 0;
  double levelDbfs = 0;  // the sweep's peak level
  double requestedSeconds = 0;
  double startHz = 0;  // where the sweep itself starts and stops
  double stopHz = 0;
  double rateSeconds = 0;  // L: the time the sweep takes to rise by a factor e
  double sweepSeconds = 0;
  double fadeInSeconds = 0;  // the fade in ends here
  double fadeOutStartSeconds = 0;
  int64_t sweepFrames = 0;
  int64_t tailFrames = 0;  // silence after the sweep, for the device's latency and ring-out

  double amplitude() const;
  int64_t totalFrames() const { return sweepFrames + tailFrames; }
  // The time at which the sweep passes `hz`.
  double secondsAt(double hz) const;
};

// The sweep for a band, or nothing with `error` set to one line that says why.
std::optional<SweepDesign> makeSweepDesign(double bandLow, double bandHigh, double seconds,
                                           double levelDbfs, double sampleRate, std::string& error);

// Sample n of the sweep as a recording clock `clockOffset` faster than the sweep's own (1e-6 is
// one ppm) hears it: the sweep at time n / (rate * (1 + clockOffset)). Fraction of full scale.
double sweepSample(const SweepDesign& design, int64_t n, double clockOffset = 0);

// Fills `out` with the sweep from frame 0 on (its tail is silence).
void fillSweep(const SweepDesign& design, std::span<double> out, double clockOffset = 0);

// The tag the command writes into the stimulus file, and the sweep it describes (nothing for a
// text that is not such a tag).
std::string sweepTag(const SweepDesign& design);
std::optional<SweepDesign> sweepFromTag(const std::string& tag, double sampleRate);
