#pragma once

#include <complex>
#include <cstdint>
#include <memory>

#include "core/frame_ring.h"
#include "counter/periodic_disturbance.h"
#include "counter/tone_search.h"

// One high-resolution reading: the frequency of the one tone in the input, in hertz of the
// sound card's own clock, and the digits the samples behind it support.
struct HighResolutionReading {
  bool present = false;    // false: no tone, or too few frames since a start, gap or step
  double hertz = 0;        // the tone's frequency
  double spanSeconds = 0;  // the stretch of input the reading rests on
  int significantDigits = 0;
  double uncertaintyHertz = 0;  // standard uncertainty (k = 1) of `hertz`
  uint64_t endFrame = 0;        // the ring's index of the frame just past the span
};

// The high-resolution frequency: a sliding gate over the newest frames of one channel.
//
// The tone is first found by ToneSearch (a coarse spectral peak, which also decides whether a
// tone is there). The gate's frames are then mixed down by that reference frequency in blocks
// of L frames, L a whole number of the tone's periods as nearly as a block of 5 to 10 ms (or
// one to two periods, when longer) allows: so each block's complex sum keeps the tone and
// nearly cancels the offset and the harmonics. From each block's mixed sum and its plain sum,
// the tone's own complex amplitude is solved exactly for a tone at the fitted frequency with
// its mirror image (at minus its frequency) and an offset: whatever part of a period the block
// misses, neither leaves a trace in the block's phase. The frequency is the reference plus the
// slope of the blocks' phase, fitted by least squares (which reaches the Cramer-Rao bound of a
// steady tone in white noise); solving and fitting are repeated at the fitted frequency until
// it holds still.
//
// The reading's standard uncertainty comes from the fit itself: the spread of the blocks'
// phases about the line (noise, hum, a neighbour, modulation all show there), scaled by the
// share of it that moves a slope (slow wander of the phase counts once per stretch it stays
// alike, a periodic disturbance largely cancels along the line), over the span of the fit; a
// periodic disturbance found in the blocks (PeriodicDisturbance) adds what it moved the slope by;
// and a frequency that bends within the span adds the miss of the line's slope from the span's
// mean. A drifting tone's blocks are solved each at its own frequency along the fit's bend. The
// digits shown stop at the uncertainty's first significant digit; an uncertainty above
// kLargestUncertaintyHertz holds no reading. Each new frame is mixed once, into its block, as it
// arrives; a reading fits the stored block sums. Only a reference that moved by more than 1/500 of
// a cycle per block makes the gate's frames be mixed again.
//
// A tone counts as present when ToneSearch finds it and the fit holds: at least kFewestBlocks
// blocks in a steady run (each block within kBlockPhaseStep radians of the phase advance and
// within 0.8 .. 1.25 of the amplitude of the newest blocks) and an RMS phase residual under
// kPhaseResidualLimit radians. A step of the frequency, or the sound coming back after a pause,
// ends the steady run: the gate restarts there and grows again. A gap of the ring restarts the
// gate.
//
// Storage is allocated at construction; readings allocate nothing.
class HighResolutionFrequency {
 public:
  static constexpr double kLongestGateSeconds = 10;
  static constexpr uint32_t kHighestRate = 192000;
  static constexpr int kFewestBlocks = 4;
  static constexpr double kBlockPhaseStep = 0.5;
  static constexpr double kPhaseResidualLimit = 0.25;
  // One bin of the counter's own transform: a reading less certain than that is none.
  static constexpr double kLargestUncertaintyHertz = 44100.0 / 16384;

  HighResolutionFrequency();
  HighResolutionFrequency(const HighResolutionFrequency&) = delete;
  HighResolutionFrequency& operator=(const HighResolutionFrequency&) = delete;

  // 0.1, 1 or 10 seconds; other values are clamped into 0.1 .. 10.
  void setGateSeconds(double seconds);
  double gateSeconds() const { return gate_; }

  // Forgets everything: the next reading starts a fresh gate.
  void restart();

  // Mixes the frames the ring gained since the last call and reads the gate. The ring's sample
  // rate is that of its present run (at most kHighestRate).
  HighResolutionReading read(const FrameRing& ring);

  // The digits a reading over `spanSeconds` supports with a gate of `gateSeconds`: 7, 8, 9 for
  // a full gate of 0.1, 1, 10 s, one fewer for each tenth of it.
  static int digitsFor(double spanSeconds, double gateSeconds);
  // The digits of `hertz` down to the decimal of the first significant digit of
  // `uncertaintyHertz`, at most `most`.
  static int digitsFor(double hertz, double uncertaintyHertz, int most);

 private:
  struct Block {
    std::complex<double> sum;   // the block's frames mixed down by the reference
    double total = 0;           // the block's frames added up
    double startCycles = 0;     // the reference's phase at the block's start, in cycles
    std::complex<double> tone;  // the tone's own amplitude, solved at the fitted frequency
  };
  struct Fit {
    bool held = false;
    double hertz = 0;
    int blocks = 0;
    double uncertaintyHertz = 0;  // white noise's alone, until the reading is final
    // The line phase = mean + slope * (k - middle) through blocks first .. first + blocks - 1.
    int64_t first = 0;
    double mean = 0;
    double slope = 0;
    double sumSquares = 0;  // of k - middle
    double bend = 0;        // the phase's part along (k - middle)^2, radians per block squared
  };

  void tune(const FrameRing& ring, double hertz);
  void mixUpTo(const FrameRing& ring, uint64_t end);
  Fit fit();
  Fit inBand(Fit fit) const;
  // Solved at `hertz`, or in each block at its own frequency along the bend of `bent`.
  Fit solvedFit(double hertz, const Fit* bent = nullptr);
  void solveTones(double hertz, const Fit* bent);
  int blocksInGate() const;
  double slopeSigma(const Fit& fit, bool longRun);
  double uncertaintyHertz(const Fit& fit, bool longRun);
  std::complex<double> tone(int64_t block) const { return blocks_[block % capacityBlocks_].tone; }
  int steadyRunLength(int most) const;
  bool sameToneBefore(int64_t first, int earlier) const;
  bool phaseJumpBefore(int64_t first, int earlier) const;
  bool quietBefore(int64_t first, int earlier) const;
  uint64_t gateFrames() const;

  double gate_ = 1;
  ToneSearch search_;

  // The present run of the ring, and the reference the blocks are mixed by.
  uint64_t runStart_ = 0;
  uint32_t rate_ = 0;
  bool tuned_ = false;
  double reference_ = 0;  // hertz
  int blockFrames_ = 0;   // L
  double cyclesPerFrame_ = 0;
  // Blocks start at origin_ + k * L, k = 0 .. blocksDone_ - 1 complete; the one being filled
  // has its sum in partial_ and starts at phase startCycles_ (fraction of a cycle).
  uint64_t origin_ = 0;
  uint64_t mixedEnd_ = 0;
  int64_t blocksDone_ = 0;
  std::complex<double> partial_;
  double partialTotal_ = 0;
  std::complex<double> rotor_;
  std::complex<double> step_;
  double startCycles_ = 0;
  int capacityBlocks_ = 0;
  std::unique_ptr<Block[]> blocks_;      // ring of complete blocks, index k % capacityBlocks_
  std::unique_ptr<double[]> residuals_;  // the fitted line's residuals, one per block
  PeriodicDisturbance disturbance_;
};
