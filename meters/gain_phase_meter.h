#pragma once

#include <span>
#include <string_view>

// Why a two-channel reading has no figures.
enum class GainPhaseProblem {
  None,
  TooFewFrames,  // fewer than kFewestBlocks blocks of the tone's periods in both channels
  NoTone,        // the counter reads no tone
  LeftSilent,
  RightSilent,
  TonesDiffer,  // the channels do not carry one tone at the counter's frequency
  Mono,         // both channels hold the very same samples: nothing to compare
};

// The operator's words for a problem ("" for none).
std::string_view gainPhaseProblemText(GainPhaseProblem problem);

// Both channels of the same frames at the counter's frequency: each channel's tone level, the
// gain of the right over the left and the phase of the right relative to the left (positive
// when the right leads), each with its standard uncertainty (k = 1) from the blocks' spread.
// Levels are rms, fractions of full scale.
struct GainPhaseReading {
  GainPhaseProblem problem = GainPhaseProblem::TooFewFrames;
  double hertz = 0;
  double leftRms = 0;
  double rightRms = 0;
  double leftRmsUncertainty = 0;
  double rightRmsUncertainty = 0;
  double gainDb = 0;
  double gainUncertaintyDb = 0;
  double phaseDegrees = 0;
  double phaseUncertaintyDegrees = 0;
  int blocks = 0;  // the blocks the figures rest on

  bool present() const { return problem == GainPhaseProblem::None; }
};

// The two-channel meter. The frames are cut, from the newest back, into blocks of L frames, L a
// whole number of the tone's periods as nearly as a block of 5 to 10 ms (or one to two periods,
// when longer) allows, as the high-resolution counter lays out its blocks. In each block and
// each channel the tone's complex amplitude is solved exactly for a tone at `hertz` with its
// mirror image (at minus its frequency) and an offset, so that neither the part of a period the
// block misses, nor the sound card's DC offset leave a trace. Right over left block by block
// cancels whatever the two channels share: a frequency a little off, its drift, the block's
// start phase. The gain is the ratio of the channels' tone powers summed over the blocks, the
// phase that of the cross sum; their uncertainties are the blocks' spread about them over the
// root of the blocks' count.
//
// `left` and `right` are the same frames of the two channels at `sampleRate`; `hertz` is the
// counter's reading in the same clock (0: none). Allocates nothing.
GainPhaseReading measureGainPhase(std::span<const float> left, std::span<const float> right,
                                  double sampleRate, double hertz);

inline constexpr int kGainPhaseFewestBlocks = 4;
// A channel whose tone lies under half a 16-bit step rms is silent.
inline constexpr double kGainPhaseSilentRms = 0.5 / 32768;
