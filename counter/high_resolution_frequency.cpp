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
    : capacityBlocks_(blockCapacity()), blocks_(std::make_unique<Block[]>(capacityBlocks_)) {}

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
  Fit result = inBand(fit());
  for (int round = 0; round < kRefineRounds && result.held &&
                      std::abs(result.hertz - reference_) * blockFrames_ / rate_ > kRetuneCycles;
       ++round) {
    tune(ring, result.hertz);
    result = inBand(fit());
  }
  if (!result.held) return {};
  const double span = static_cast<double>(result.blocks) * blockFrames_ / rate_;
  return {true, result.hertz, span, digitsFor(span, gate_)};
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
  startCycles_ = 0;
  rotor_ = 1;
  step_ = std::polar(1.0, -kTwoPi * cyclesPerFrame_);
  // The mirror image turns at twice the reference against the mixing: its sum over a block.
  imageGain_ = 0;
  for (int m = 0; m < blockFrames_; ++m) {
    imageGain_ += std::polar(1.0, -2 * kTwoPi * cyclesPerFrame_ * m);
  }
  imageGain_ /= blockFrames_;
  tuned_ = true;
  mixUpTo(ring, end);
}

// Mixes frames mixedEnd_ .. end - 1 into their blocks.
void HighResolutionFrequency::mixUpTo(const FrameRing& ring, uint64_t end) {
  while (mixedEnd_ < end) {
    const std::span<const float> piece = ring.slice(mixedEnd_, end);
    for (const float sample : piece) {
      partial_ += static_cast<double>(sample) * rotor_;
      rotor_ *= step_;
      ++mixedEnd_;
      if ((mixedEnd_ - origin_) % static_cast<uint64_t>(blockFrames_) != 0) continue;
      blocks_[blocksDone_ % capacityBlocks_].tone = withoutImage(partial_, startCycles_);
      ++blocksDone_;
      partial_ = 0;
      // Each block starts its oscillator afresh at its exact phase, so no rounding piles up.
      startCycles_ += blockFrames_ * cyclesPerFrame_;
      startCycles_ -= std::floor(startCycles_);
      rotor_ = std::polar(1.0, -kTwoPi * startCycles_);
    }
  }
}

// A block's sum less the tone's mirror image in it. The image's sum is the conjugate of the
// tone's, turned by twice the reference's phase at the block's start (`startCycles`); the
// block's own sum stands for the tone's, which leaves an error of the image's share squared.
std::complex<double> HighResolutionFrequency::withoutImage(std::complex<double> sum,
                                                           double startCycles) const {
  return sum - std::conj(sum) * std::polar(1.0, -2 * kTwoPi * startCycles) * imageGain_;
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

// The least-squares line through the unwrapped phases of the steady blocks of the gate.
HighResolutionFrequency::Fit HighResolutionFrequency::fit() const {
  const auto inGate = static_cast<int64_t>(gateFrames() / static_cast<uint64_t>(blockFrames_));
  const int most = static_cast<int>(
      std::min(std::min(blocksDone_, inGate), static_cast<int64_t>(capacityBlocks_ - 1)));
  if (most < kFewestBlocks) return {};
  const int count = steadyRunLength(most);
  if (count < kFewestBlocks) return {};

  const int64_t first = blocksDone_ - count;
  auto at = [this](int64_t k) { return tone(k); };
  // A run that breaks inside the gate reads only when the break is a start: a tone that came
  // out of silence or noise, a step to another frequency, or a jump of the tone's phase (frames
  // lost unseen), after which the gate starts again. The same steady tone before the break
  // without a jump means the nulls of two beating tones: no reading. Fewer blocks before the
  // break than show a tone cannot tell which it is.
  if (count < most && (most - count < kFewestBlocks || sameToneBefore(first, most - count)) &&
      !phaseJumpBefore(first, most - count)) {
    return {};
  }

  // Sums for the line phase = a + slope * (k - middle), k = 0 .. count - 1.
  const double middle = (count - 1) / 2.0;
  double phase = 0;
  double sumPhase = 0;
  double sumMoment = 0;
  double sumSquares = 0;
  double sumPhaseSquares = 0;
  for (int k = 0; k < count; ++k) {
    if (k > 0) phase += std::arg(at(first + k) * std::conj(at(first + k - 1)));
    const double x = k - middle;
    sumPhase += phase;
    sumMoment += x * phase;
    sumSquares += x * x;
    sumPhaseSquares += phase * phase;
  }
  const double slope = sumMoment / sumSquares;
  const double mean = sumPhase / count;
  // Residual of the line: what is left of the phases' spread once the slope is taken out.
  const double spread = sumPhaseSquares - count * mean * mean - slope * sumMoment;
  const double residual = std::sqrt(std::max(spread, 0.0) / std::max(count - 2, 1));
  if (!(residual <= kPhaseResidualLimit)) return {};
  const double hertz = reference_ + slope / kTwoPi * rate_ / blockFrames_;
  return {true, hertz, count};
}
