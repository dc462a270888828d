#include "counter/high_resolution_frequency.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kShortestGate = 0.1;
constexpr double kBlockSeconds = 0.005;         // shortest block, unless a period is longer
constexpr double kRetuneCycles = 0.002;         // reference drift per block that mixes again
constexpr double kSearchToleranceCycles = 0.2;  // coarse peak this far off: mix again
constexpr double kFilledShare = 0.75;           // a span this share of a gate shows its digits
constexpr int kRefineRounds = 3;
constexpr int kSolveRounds = 3;         // solving at the fitted frequency: at most this often
constexpr double kStillShare = 1e-3;    // of the uncertainty: a fit that moved less holds still
constexpr double kQuietSeconds = 0.05;  // this long under kQuietShare: the sound stopped
constexpr double kQuietShare = 0.03;    // of the newest blocks' level
constexpr int kPooledBelow = 20;        // fits of fewer blocks also weigh the amplitudes' spread
constexpr int kLongRunShare = 12;
constexpr double kCubicStandsOut =
    2;  // standard deviations: a frequency whose course bends  // the long-run spread weighs lags
        // up to this share of the blocks
// The arithmetic's own resolution, a share of the frequency: no uncertainty is smaller.
constexpr double kArithmeticShare = 1e-12;
constexpr double kSteadyCoherence = 0.8;  // phase advances this alike: a steady tone
constexpr double kSteadyMagnitude = 0.8;  // a steady tone's blocks: within 0.8 .. 1.25

double wrapped(double radians) {
  return std::remainder(radians, kTwoPi);
}

// Blocks of the shortest length (at the lowest rate) that fill the longest gate, with room for
// the block being filled and one more.
int blockCapacity() {
  return static_cast<int>(
             std::ceil(HighResolutionFrequency::kLongestGateSeconds / kBlockSeconds * 1.01)) +
         4;
}

}  // namespace

HighResolutionFrequency::HighResolutionFrequency()
    : capacityBlocks_(blockCapacity()),
      blocks_(std::make_unique<Block[]>(capacityBlocks_)),
      residuals_(std::make_unique<double[]>(capacityBlocks_)),
      disturbance_(capacityBlocks_) {}

void HighResolutionFrequency::setGateSeconds(double seconds) {
  const double gate =
      std::clamp(std::isfinite(seconds) ? seconds : 1.0, kShortestGate, kLongestGateSeconds);
  if (gate == gate_) return;
  gate_ = gate;
  tuned_ = false;  // the blocks were laid out for the old gate
}

void HighResolutionFrequency::restart() {
  tuned_ = false;
  rate_ = 0;
}

int HighResolutionFrequency::digitsFor(double hertz, double uncertaintyHertz, int most) {
  if (!(hertz > 0) || !(uncertaintyHertz > 0)) return most;
  const int digits = static_cast<int>(std::floor(std::log10(hertz))) -
                     static_cast<int>(std::floor(std::log10(uncertaintyHertz))) + 1;
  return std::clamp(digits, 1, std::max(most, 1));
}

int HighResolutionFrequency::digitsFor(double spanSeconds, double gateSeconds) {
  if (!(spanSeconds > 0) || !(gateSeconds > 0)) return 0;
  const int full = 8 + static_cast<int>(std::lround(std::log10(gateSeconds)));
  const int supported =
      8 + static_cast<int>(std::floor(std::log10(spanSeconds / kFilledShare) + 1e-9));
  return std::clamp(supported, 1, full);
}

uint64_t HighResolutionFrequency::gateFrames() const {
  return static_cast<uint64_t>(std::llround(gate_ * rate_));
}

HighResolutionReading HighResolutionFrequency::read(const FrameRing& ring) {
  const uint32_t rate = ring.sampleRate();
  if (rate == 0 || rate > kHighestRate) {
    restart();
    return {};
  }
  if (ring.runStart() != runStart_ || rate != rate_) {
    tuned_ = false;
    runStart_ = ring.runStart();
    rate_ = rate;
  }
  // Frames that left the ring before they were mixed: the blocks no longer join up.
  if (tuned_ && mixedEnd_ < ring.oldestIndex()) tuned_ = false;
  if (tuned_) mixUpTo(ring, ring.endIndex());

  const uint64_t stored = ring.endIndex() - ring.oldestIndex();
  const ToneSearchResult tone = search_.search(ring, rate_, std::min(stored, gateFrames()));
  if (!tone.found) return {};
  if (!tuned_ ||
      std::abs(tone.hertz - reference_) * blockFrames_ / rate_ > kSearchToleranceCycles) {
    tune(ring, tone.hertz);
  }
  Fit result = solvedFit(reference_);
  for (int round = 0; round < kRefineRounds && result.held &&
                      std::abs(result.hertz - reference_) * blockFrames_ / rate_ > kRetuneCycles;
       ++round) {
    tune(ring, result.hertz);
    result = solvedFit(reference_);
  }
  // The blocks solved at the fitted frequency, until the fit holds still.
  for (int round = 0; round < kSolveRounds && result.held; ++round) {
    const Fit again = solvedFit(result.hertz, &result);
    const bool still =
        again.held && std::abs(again.hertz - result.hertz) <= kStillShare * again.uncertaintyHertz;
    result = again;
    if (still) break;
  }
  if (result.held) result.uncertaintyHertz = uncertaintyHertz(result, true);
  if (!result.held || !(result.uncertaintyHertz <= kLargestUncertaintyHertz)) return {};
  const double span = static_cast<double>(result.blocks) * blockFrames_ / rate_;
  const int digits = digitsFor(result.hertz, result.uncertaintyHertz, digitsFor(span, gate_));
  const uint64_t end = origin_ + static_cast<uint64_t>(blocksDone_) * blockFrames_;
  return {true, result.hertz, span, digits, result.uncertaintyHertz, end};
}

HighResolutionFrequency::Fit HighResolutionFrequency::solvedFit(double hertz, const Fit* bent) {
  solveTones(hertz, bent);
  return inBand(fit());
}

// A fit whose frequency left the band the tone search looks in (the blocks of a tone that is
// not there) holds no reading.
HighResolutionFrequency::Fit HighResolutionFrequency::inBand(Fit fit) const {
  if (!(fit.hertz >= ToneSearch::kLowestHertz / 2 && fit.hertz < rate_ / 2.0)) fit.held = false;
  return fit;
}

// Sets the reference to `hertz`, chooses the block length and mixes the gate's frames again.
void HighResolutionFrequency::tune(const FrameRing& ring, double hertz) {
  reference_ = hertz;
  cyclesPerFrame_ = hertz / rate_;
  const double period = rate_ / hertz;
  const int shortest = std::max(static_cast<int>(std::ceil(period)),
                                static_cast<int>(std::lround(rate_ * kBlockSeconds)));
  // At least kFewestBlocks + 1 blocks in a gate when the periods allow it.
  const int gateShare = static_cast<int>(gateFrames() / (kFewestBlocks + 1));
  const int longest = std::max(shortest, std::min(2 * shortest, gateShare));
  // The block that holds most nearly a whole number of periods.
  blockFrames_ = shortest;
  double bestMiss = 1;
  for (int frames = shortest; frames <= longest; ++frames) {
    const double cycles = frames * cyclesPerFrame_;
    const double miss = std::abs(cycles - std::round(cycles));
    if (miss < bestMiss) {
      bestMiss = miss;
      blockFrames_ = frames;
    }
  }
  const uint64_t end = ring.endIndex();
  origin_ = std::max(ring.oldestIndex(), end - std::min(end, gateFrames()));
  mixedEnd_ = origin_;
  blocksDone_ = 0;
  partial_ = 0;
  partialTotal_ = 0;
  startCycles_ = 0;
  rotor_ = 1;
  step_ = std::polar(1.0, -kTwoPi * cyclesPerFrame_);
  tuned_ = true;
  mixUpTo(ring, end);
}

// Mixes frames mixedEnd_ .. end - 1 into their blocks.
void HighResolutionFrequency::mixUpTo(const FrameRing& ring, uint64_t end) {
  while (mixedEnd_ < end) {
    const std::span<const float> piece = ring.slice(mixedEnd_, end);
    for (const float sample : piece) {
      partial_ += static_cast<double>(sample) * rotor_;
      partialTotal_ += sample;
      rotor_ *= step_;
      ++mixedEnd_;
      if ((mixedEnd_ - origin_) % static_cast<uint64_t>(blockFrames_) != 0) continue;
      Block& block = blocks_[blocksDone_ % capacityBlocks_];
      block.sum = partial_;
      block.total = partialTotal_;
      block.startCycles = startCycles_;
      block.tone = partial_;
      ++blocksDone_;
      partial_ = 0;
      partialTotal_ = 0;
      // Each block starts its oscillator afresh at its exact phase, so no rounding piles up.
      startCycles_ += blockFrames_ * cyclesPerFrame_;
      startCycles_ -= std::floor(startCycles_);
      rotor_ = std::polar(1.0, -kTwoPi * startCycles_);
    }
  }
}

namespace {

// The sum of e^(i angle m) over m = 0 .. frames - 1.
std::complex<double> phasorSum(double angle, int frames) {
  const double half = std::sin(angle / 2);
  if (std::abs(half) < 1e-9) {
    std::complex<double> sum = 0;
    for (int m = 0; m < frames; ++m) sum += std::polar(1.0, angle * m);
    return sum;
  }
  return std::polar(std::sin(frames * angle / 2) / half, angle * (frames - 1) / 2);
}

}  // namespace

// Solves each block of the gate for the tone's own complex amplitude, for a tone of `hertz`:
// within a block the frames are a e^(i w m) + conj(a) e^(-i w m) + c (the tone, its mirror
// image, an offset), and its mixed sum and its plain sum are three real equations for a and c.
// The amplitude is kept turned back by the reference's phase at the block's start, so that the
// blocks' phases advance by the tone's offset from the reference.
void HighResolutionFrequency::solveTones(double hertz, const Fit* bent) {
  const double tone = kTwoPi * hertz / rate_;
  const double reference = kTwoPi * cyclesPerFrame_;
  const int frames = blockFrames_;
  const std::complex<double> w = phasorSum(-reference, frames);
  // The sums that depend on the tone's frequency, and their change with it.
  struct Sums {
    std::complex<double> p, q, u;
  };
  auto sums = [&](double angle) -> Sums {
    return {phasorSum(angle - reference, frames), phasorSum(-(angle + reference), frames),
            phasorSum(angle, frames)};
  };
  const Sums at = sums(tone);
  Sums change{};
  // A tone that drifts through the gate is solved in each block at its own frequency there: the
  // phase's bend of the previous fit gives it. A block solved at the gate's mean frequency instead
  // would leave a trace of the mirror image that grows along the gate and tilts the line.
  const double bend = bent != nullptr ? bent->bend : 0;
  const double middle = bent != nullptr ? bent->first + (bent->blocks - 1) / 2.0 : 0;
  if (bend != 0) {
    const double step = kTwoPi * 1e-3 / frames;
    const Sums above = sums(tone + step);
    const Sums below = sums(tone - step);
    change = {(above.p - below.p) / (2 * step), (above.q - below.q) / (2 * step),
              (above.u - below.u) / (2 * step)};
  }
  const int count = blocksInGate();
  // Each block's phase is taken to its middle by its own frequency's excess over the gate's,
  // off * (frames - 1) / 2, which grows by the same turn from block to block.
  const double halfBlock = (frames - 1) / 2.0;
  const double firstOff = 2 * bend * (static_cast<double>(blocksDone_ - count) - middle) / frames;
  std::complex<double> toMiddle = std::polar(1.0, firstOff * halfBlock);
  const std::complex<double> toMiddleStep = std::polar(1.0, 2 * bend / frames * halfBlock);
  for (int64_t k = blocksDone_ - count; k < blocksDone_; ++k, toMiddle *= toMiddleStep) {
    Block& block = blocks_[k % capacityBlocks_];
    // The tone's frequency in this block less the gate's, in radians per frame.
    const double off = 2 * bend * (static_cast<double>(k) - middle) / frames;
    const std::complex<double> p = at.p + off * change.p;
    const std::complex<double> q = at.q + off * change.q;
    const std::complex<double> u = at.u + off * change.u;
    // The offset eliminated through the plain sum.
    const std::complex<double> pLeft = p - w * u / static_cast<double>(frames);
    const std::complex<double> qLeft = q - w * std::conj(u) / static_cast<double>(frames);
    const double determinant = std::norm(pLeft) - std::norm(qLeft);
    if (!(determinant > 0)) {
      block.tone = block.sum;
      continue;
    }
    const std::complex<double> turn = std::polar(1.0, kTwoPi * block.startCycles);
    const std::complex<double> mixed = turn * block.sum - w * (block.total / frames);
    const std::complex<double> a =
        (std::conj(pLeft) * mixed - qLeft * std::conj(mixed)) / determinant;
    // Taken to the block's middle, so that the blocks' phases stand for their middles, whose
    // mean is the span's.
    block.tone = std::conj(turn) * a * toMiddle;
  }
}

int HighResolutionFrequency::blocksInGate() const {
  const auto inGate = static_cast<int64_t>(gateFrames() / static_cast<uint64_t>(blockFrames_));
  return static_cast<int>(
      std::min(std::min(blocksDone_, inGate), static_cast<int64_t>(capacityBlocks_ - 1)));
}

// The newest blocks that hold one steady tone, counted back from block `newest`, at most
// `most` of them.
int HighResolutionFrequency::steadyRunLength(int most) const {
  const int64_t newest = blocksDone_ - 1;
  auto at = [this](int64_t k) { return tone(k); };
  const int probe = std::min(most, kFewestBlocks);
  std::complex<double> advance = 0;
  double magnitude = 0;
  for (int i = 0; i < probe; ++i) {
    magnitude += std::abs(at(newest - i)) / probe;
    if (i + 1 < probe) advance += at(newest - i) * std::conj(at(newest - i - 1));
  }
  const double step = std::arg(advance);
  int run = 1;
  while (run < most) {
    const std::complex<double> later = at(newest - run + 1);
    const std::complex<double> earlier = at(newest - run);
    const double size = std::abs(earlier);
    if (size < kSteadyMagnitude * magnitude || size * kSteadyMagnitude > magnitude) break;
    if (std::abs(wrapped(std::arg(later * std::conj(earlier)) - step)) > kBlockPhaseStep) break;
    ++run;
  }
  return run;
}

// Whether any kFewestBlocks blocks in a row among the `earlier` blocks before block `first`
// advance steadily at the phase step of the newest blocks.
bool HighResolutionFrequency::sameToneBefore(int64_t first, int earlier) const {
  auto at = [this](int64_t k) { return tone(k); };
  const double step = std::arg(at(blocksDone_ - 1) * std::conj(at(blocksDone_ - 2)));
  for (int64_t last = first - 1; last - kFewestBlocks + 1 >= first - earlier + 1; --last) {
    std::complex<double> advance = 0;
    double weight = 0;
    for (int64_t k = last - kFewestBlocks + 2; k <= last; ++k) {
      advance += at(k) * std::conj(at(k - 1));
      weight += std::abs(at(k)) * std::abs(at(k - 1));
    }
    if (weight > 0 && std::abs(advance) > kSteadyCoherence * weight &&
        std::abs(wrapped(std::arg(advance) - step)) <= kBlockPhaseStep) {
      return true;
    }
  }
  return false;
}

// Whether the run that starts at block `first` follows a jump of the same tone's phase: the
// kFewestBlocks blocks before the one at the break advance steadily at the newest blocks' step
// and keep their amplitude (two beating tones pass through a null instead).
bool HighResolutionFrequency::phaseJumpBefore(int64_t first, int earlier) const {
  if (earlier < kFewestBlocks + 1) return false;
  const double step = std::arg(tone(blocksDone_ - 1) * std::conj(tone(blocksDone_ - 2)));
  double level = 0;
  for (int i = 1; i <= kFewestBlocks; ++i) level += std::abs(tone(blocksDone_ - i)) / kFewestBlocks;
  std::complex<double> advance = 0;
  double weight = 0;
  for (int64_t k = first - kFewestBlocks - 1; k <= first - 2; ++k) {
    const double size = std::abs(tone(k));
    if (size < kSteadyMagnitude * level || size * kSteadyMagnitude > level) return false;
    if (k > first - kFewestBlocks - 1) {
      advance += tone(k) * std::conj(tone(k - 1));
      weight += size * std::abs(tone(k - 1));
    }
  }
  return weight > 0 && std::abs(advance) > kSteadyCoherence * weight &&
         std::abs(wrapped(std::arg(advance) - step)) <= kBlockPhaseStep;
}

// Whether the sound stopped before block `first`: blocks in a row over kQuietSeconds among the
// `earlier` blocks before it, each under kQuietShare of the newest blocks' level. The nulls of
// two beating tones that the tone search takes for one pass more quickly.
bool HighResolutionFrequency::quietBefore(int64_t first, int earlier) const {
  double level = 0;
  for (int i = 1; i <= kFewestBlocks; ++i) level += std::abs(tone(blocksDone_ - i)) / kFewestBlocks;
  const int needed = std::max(1, static_cast<int>(std::ceil(kQuietSeconds * rate_ / blockFrames_)));
  int quiet = 0;
  for (int64_t k = first - 1; k >= first - earlier; --k) {
    quiet = std::abs(tone(k)) < kQuietShare * level ? quiet + 1 : 0;
    if (quiet >= needed) return true;
  }
  return false;
}

// The least-squares line through the unwrapped phases of the steady blocks of the gate.
HighResolutionFrequency::Fit HighResolutionFrequency::fit() {
  const int most = blocksInGate();
  if (most < kFewestBlocks) return {};
  int count = steadyRunLength(most);
  if (count < kFewestBlocks) return {};

  int64_t first = blocksDone_ - count;
  auto at = [this](int64_t k) { return tone(k); };
  // A run that breaks inside the gate reads only when the break is a start: a tone that came
  // out of silence or noise, a step to another frequency, or a jump of the tone's phase (frames
  // lost unseen), or the sound coming back after it stopped (a dropout, the pause between
  // bursts), after which the gate starts again. The same steady tone before the break without a
  // jump or a pause means the nulls of two beating tones: no reading. Fewer blocks before the
  // break than show a tone cannot tell which it is.
  if (count < most) {
    const int earlier = most - count;
    if (!quietBefore(first, earlier) &&
        (earlier < kFewestBlocks || sameToneBefore(first, earlier)) &&
        !phaseJumpBefore(first, earlier)) {
      return {};
    }
    // The run's first block may still hold the end of what came before the start: left out.
    ++first;
    --count;
    if (count < kFewestBlocks) return {};
  }

  // Sums for the line phase = a + slope * (k - middle), k = 0 .. count - 1, and for the phase's
  // bend: its part along (k - middle)^2 less its mean, which is orthogonal to the line.
  const double middle = (count - 1) / 2.0;
  const double sumSquares = count * (static_cast<double>(count) * count - 1) / 12;
  double phase = 0;
  double sumPhase = 0;
  double sumMoment = 0;
  double sumPhaseSquares = 0;
  double sumBend = 0;
  double bendSquares = 0;
  for (int k = 0; k < count; ++k) {
    if (k > 0) phase += std::arg(at(first + k) * std::conj(at(first + k - 1)));
    const double x = k - middle;
    const double even = x * x - sumSquares / count;
    sumPhase += phase;
    sumMoment += x * phase;
    sumPhaseSquares += phase * phase;
    sumBend += even * phase;
    bendSquares += even * even;
  }
  const double slope = sumMoment / sumSquares;
  const double mean = sumPhase / count;
  // Residual of the line: what is left of the phases' spread once the slope is taken out.
  const double spread = sumPhaseSquares - count * mean * mean - slope * sumMoment;
  const double residual = std::sqrt(std::max(spread, 0.0) / std::max(count - 2, 1));
  if (!(residual <= kPhaseResidualLimit)) return {};
  Fit line{
      true,       reference_ + slope / kTwoPi * rate_ / blockFrames_, count, 0, first, mean, slope,
      sumSquares, bendSquares > 0 ? sumBend / bendSquares : 0};
  line.uncertaintyHertz = uncertaintyHertz(line, false);
  return line;
}

// The fit's standard uncertainty in hertz: white noise's alone while the fit is refined, the
// long-run share and a bend of the frequency counted once it is final.
double HighResolutionFrequency::uncertaintyHertz(const Fit& fit, bool longRun) {
  return std::max(slopeSigma(fit, longRun) / kTwoPi * rate_ / blockFrames_,
                  kArithmeticShare * std::abs(fit.hertz));
}

namespace {

// The cubic in `count` residuals about their middle block, made orthogonal to the line: its
// projection (`moment`) and the sum of its squares, and its value at the span's end.
struct Cubic {
  double moment = 0;
  double squares = 0;
  double edge = 0;
};

Cubic cubicOf(const double* residuals, int count) {
  const double middle = (count - 1) / 2.0;
  double second = 0;
  double fourth = 0;
  for (int k = 0; k < count; ++k) {
    const double square = (k - middle) * (k - middle);
    second += square;
    fourth += square * square;
  }
  Cubic c;
  for (int k = 0; k < count; ++k) {
    const double x = k - middle;
    const double cubic = x * x * x - fourth / second * x;  // orthogonal to the line
    c.moment += residuals[k] * cubic;
    c.squares += cubic * cubic;
  }
  c.edge = middle * middle * middle - fourth / second * middle;
  return c;
}

// A frequency that bends within the span (vibrato) leaves a cubic in the phase: the line's slope
// weighs the span's middle more than its ends, so it misses the span's mean frequency by the
// cubic's rise from end to end. The square of that miss, per block, as far as the cubic in the
// `count` residuals stands out of noise of the variance `noise` per block.
double bentVariance(const double* residuals, int count, double noise) {
  if (count < 4) return 0;
  const Cubic c = cubicOf(residuals, count);
  const double size = c.moment / c.squares;
  const double rise = 2 * c.edge / (count - 1);
  return std::max(size * size - noise / c.squares, 0.0) * rise * rise;
}

// Whether the `count` residuals hold a cubic beyond twice its standard deviation in their noise
// (taken from neighbouring residuals' differences, which a smooth course hardly touches).
bool cubicStandsOut(const double* residuals, int count) {
  if (count < 6) return false;
  const Cubic c = cubicOf(residuals, count);
  double differences = 0;
  for (int k = 1; k < count; ++k) {
    differences += (residuals[k] - residuals[k - 1]) * (residuals[k] - residuals[k - 1]);
  }
  const double noise = differences / (2.0 * (count - 1));
  return c.moment * c.moment / c.squares > kCubicStandsOut * kCubicStandsOut * noise;
}

}  // namespace

// The standard deviation of the slope of the line phase = mean + slope * (k - middle) through
// the blocks' phases. The residuals' spread (pooled with the amplitudes' spread when the blocks
// are few: white noise shows in both alike) is scaled by its long-run share: the residuals'
// autocovariance summed over lags with a tapering weight (Bartlett's) over a twelfth of the
// blocks, never less than white noise's. A phase that wanders slowly counts once per stretch it
// stays alike; a periodic disturbance (hum, a neighbour) largely cancels along the line, as it
// does in the slope: the line's weights pass a disturbance of period P blocks with about
// 12 / (n (2 pi / P)^2) of white noise's share over n blocks, which the taper over n / 12 lags
// matches.
double HighResolutionFrequency::slopeSigma(const Fit& fit, bool longRun) {
  const int64_t first = fit.first;
  const int count = fit.blocks;
  const double mean = fit.mean;
  const double slope = fit.slope;
  const double sumSquares = fit.sumSquares;
  const double middle = (count - 1) / 2.0;
  double level = 0;
  for (int k = 0; k < count; ++k) level += std::abs(tone(first + k)) / count;
  double phase = 0;
  for (int k = 0; k < count; ++k) {
    if (k > 0) phase += std::arg(tone(first + k) * std::conj(tone(first + k - 1)));
    residuals_[k] = phase - mean - slope * (k - middle);
  }
  // A steady drift bends the phase along (k - middle)^2 alone; the blocks were solved along that
  // bend and it cannot move the line's slope: it is no error and leaves the residuals. A frequency
  // whose course itself bends (vibrato) keeps it there, where the long-run share counts it; so do
  // fits of few blocks, in whose noise a bent course cannot be told from a steady drift.
  const double bend = fit.bend;
  auto even = [middle, sumSquares, count](int k) {
    return (k - middle) * (k - middle) - sumSquares / count;
  };
  for (int k = 0; k < count; ++k) residuals_[k] -= bend * even(k);
  if (longRun && (count < kPooledBelow || cubicStandsOut(residuals_.get(), count))) {
    for (int k = 0; k < count; ++k) residuals_[k] += bend * even(k);
  }
  // The blocks' amplitudes relative to their mean, and, for the final reading, each block's
  // complex deviation from the line.
  auto size = [&](int k) { return level > 0 ? std::abs(tone(first + k)) / level : 1.0; };
  std::complex<double>* deviations = disturbance_.deviations();
  for (int k = 0; longRun && k < count; ++k) {
    deviations[k] = std::polar(size(k), residuals_[k]) - 1.0;
  }
  // Disturbances that add to the tone (hum's two phasors, a neighbour), found and fitted with
  // the line's own corrections: what they move the slope by is stated as it is, and their trace
  // leaves the residuals.
  const PeriodicDisturbance::Found added =
      longRun ? disturbance_.fit(count) : PeriodicDisturbance::Found{};
  const double shiftSquares = added.slopeError * added.slopeError + added.slopeErrorVariance;
  if (added.disturbances > 0) {
    for (int k = 0; k < count; ++k) deviations[k] = disturbance_.residuals()[k];
  }
  double squares = 0;
  double amplitudes = 0;
  double offset = 0;
  for (int k = 0; added.disturbances > 0 && k < count; ++k) offset += deviations[k].imag() / count;
  for (int k = 0; k < count; ++k) {
    if (added.disturbances > 0) residuals_[k] = deviations[k].imag() - offset;
    const double share = (longRun ? std::abs(deviations[k] + 1.0) : size(k)) - 1;
    squares += residuals_[k] * residuals_[k];
    amplitudes += share * share;
  }
  const int lags = longRun ? std::min(count / kLongRunShare, count - 1) : 0;
  double covariances = squares;
  for (int lag = 1; lag <= lags; ++lag) {
    double sum = 0;
    for (int k = lag; k < count; ++k) sum += residuals_[k] * residuals_[k - lag];
    covariances += 2 * (1 - lag / (lags + 1.0)) * sum;
  }
  double differences = 0;
  for (int k = 1; k < count; ++k) {
    differences += (residuals_[k] - residuals_[k - 1]) * (residuals_[k] - residuals_[k - 1]);
  }
  double variance = squares / std::max(count - 2, 1);
  double white = differences / (2.0 * std::max(count - 1, 1));
  if (count < kPooledBelow) {
    variance = (squares + amplitudes) / std::max(2 * count - 3, 1);
    white = variance;
  }
  const double share = squares > 0 ? covariances / squares : 1.0;
  const double perBlock = std::max(variance * share, std::min(white, variance));
  if (!longRun) return std::sqrt(perBlock / sumSquares);
  return std::sqrt(perBlock / sumSquares + bentVariance(residuals_.get(), count, perBlock) +
                   shiftSquares);
}
