#include "meters/gain_phase_meter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

using Complex = std::complex<double>;

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kBlockSeconds = 0.005;
constexpr double kLowestHertz = 5;
// Below this share of both channels' tone powers the cross sum is not one tone in both: the
// right's phase against the left's turns or wanders.
constexpr double kLeastCoherence = 0.5;
// A channel whose tone holds less than this share of its power beside the offset carries
// something else.
constexpr double kLeastToneShare = 0.5;

// The block length: the one of shortest .. 2 shortest frames that holds most nearly a whole
// number of the tone's periods.
int blockFrames(double cyclesPerFrame, double sampleRate) {
  const int shortest = std::max(static_cast<int>(std::ceil(1 / cyclesPerFrame)),
                                static_cast<int>(std::lround(sampleRate * kBlockSeconds)));
  int best = shortest;
  double bestMiss = 1;
  for (int frames = shortest; frames <= 2 * shortest; ++frames) {
    const double cycles = frames * cyclesPerFrame;
    const double miss = std::abs(cycles - std::round(cycles));
    if (miss < bestMiss) {
      bestMiss = miss;
      best = frames;
    }
  }
  return best;
}

// The sum of e^(i angle m) over m = 0 .. frames - 1.
Complex phasorSum(double angle, int frames) {
  const double half = std::sin(angle / 2);
  if (std::abs(half) < 1e-9) {
    Complex sum = 0;
    for (int m = 0; m < frames; ++m) sum += std::polar(1.0, angle * m);
    return sum;
  }
  return std::polar(std::sin(frames * angle / 2) / half, angle * (frames - 1) / 2);
}

// Solves a block of x_m = b e^(i w m) + conj(b) e^(-i w m) + c, m = 0 .. L - 1, for b, from the
// block's sum mixed down by e^(-i w m) and its plain sum (the offset eliminated through the
// plain sum).
class BlockSolver {
 public:
  BlockSolver(double angle, int frames) : angle_(angle), frames_(frames) {
    const Complex u = phasorSum(angle, frames);
    const Complex q = phasorSum(-2 * angle, frames);
    w_ = std::conj(u);
    p_ = frames - std::norm(u) / frames;
    q_ = q - std::conj(u) * std::conj(u) / static_cast<double>(frames);
    determinant_ = p_ * p_ - std::norm(q_);
    step_ = std::polar(1.0, -angle);
  }

  bool solvable() const { return determinant_ > 1e-9 * p_ * p_; }

  // The tone's amplitude b of frames x[0 .. L - 1], and the block's power beside its offset
  // (the sum of squares about its mean).
  Complex solve(const float* x, double& acPower) const {
    Complex mixed = 0;
    Complex rotor = 1;
    double total = 0;
    double squares = 0;
    for (int m = 0; m < frames_; ++m) {
      const double sample = x[m];
      mixed += sample * rotor;
      total += sample;
      squares += sample * sample;
      rotor *= step_;
    }
    acPower = squares - total * total / frames_;
    const Complex s = mixed - w_ * (total / frames_);
    return (p_ * s - q_ * std::conj(s)) / determinant_;
  }

 private:
  double angle_;
  int frames_;
  Complex w_;
  double p_ = 0;
  Complex q_;
  double determinant_ = 0;
  Complex step_;
};

// The rms of the frames about their mean.
double acRms(std::span<const float> frames) {
  double total = 0;
  double squares = 0;
  for (const float x : frames) {
    total += x;
    squares += static_cast<double>(x) * x;
  }
  const auto n = static_cast<double>(frames.size());
  return std::sqrt(std::max(squares / n - (total / n) * (total / n), 0.0));
}

bool sameSamples(std::span<const float> a, std::span<const float> b) {
  return std::equal(a.begin(), a.end(), b.begin());
}

struct Sums {
  double left = 0;   // sum of |b_left|^2
  double right = 0;  // sum of |b_right|^2
  Complex cross;     // sum of b_right conj(b_left)
  double leftAc = 0;
  double rightAc = 0;
};

}  // namespace

std::string_view gainPhaseProblemText(GainPhaseProblem problem) {
  switch (problem) {
    case GainPhaseProblem::None:
      return "";
    case GainPhaseProblem::TooFewFrames:
      return "too few frames of the tone yet";
    case GainPhaseProblem::NoTone:
      return "no tone to measure at";
    case GainPhaseProblem::LeftSilent:
      return "the left channel is silent";
    case GainPhaseProblem::RightSilent:
      return "the right channel is silent";
    case GainPhaseProblem::TonesDiffer:
      return "the channels do not carry the same tone";
    case GainPhaseProblem::Mono:
      return "both channels carry the same samples (a mono source): no gain or phase to read";
  }
  return "";
}

GainPhaseReading measureGainPhase(std::span<const float> left, std::span<const float> right,
                                  double sampleRate, double hertz) {
  GainPhaseReading reading;
  reading.hertz = hertz;
  const std::size_t frames = std::min(left.size(), right.size());
  left = left.last(frames);
  right = right.last(frames);
  if (!(sampleRate > 0) || !(hertz >= kLowestHertz) || !(hertz < sampleRate / 2)) {
    // No tone to measure at: a silent channel is the likeliest cause, and said so.
    reading.problem = GainPhaseProblem::NoTone;
    if (frames == 0) return reading;
    if (acRms(left) < kGainPhaseSilentRms)
      reading.problem = GainPhaseProblem::LeftSilent;
    else if (acRms(right) < kGainPhaseSilentRms)
      reading.problem = GainPhaseProblem::RightSilent;
    return reading;
  }
  const double cyclesPerFrame = hertz / sampleRate;
  const int length = blockFrames(cyclesPerFrame, sampleRate);
  const auto blocks = static_cast<int>(frames / static_cast<std::size_t>(length));
  const BlockSolver solver(kTwoPi * cyclesPerFrame, length);
  if (blocks < kGainPhaseFewestBlocks || !solver.solvable()) return reading;
  // The newest blocks: the frames' end back.
  const std::size_t first = frames - static_cast<std::size_t>(blocks) * length;
  const auto blockAt = [&](std::span<const float> channel, int k) {
    return channel.data() + first + static_cast<std::size_t>(k) * length;
  };
  Sums sums;
  for (int k = 0; k < blocks; ++k) {
    double leftAc = 0;
    double rightAc = 0;
    const Complex a = solver.solve(blockAt(left, k), leftAc);
    const Complex b = solver.solve(blockAt(right, k), rightAc);
    sums.left += std::norm(a);
    sums.right += std::norm(b);
    sums.cross += b * std::conj(a);
    sums.leftAc += leftAc;
    sums.rightAc += rightAc;
  }
  // A tone b e^(i w m) + conj(b) e^(-i w m) has the amplitude 2 |b|, so the rms sqrt(2) |b|.
  reading.leftRms = std::sqrt(2 * sums.left / blocks);
  reading.rightRms = std::sqrt(2 * sums.right / blocks);
  reading.blocks = blocks;
  if (reading.leftRms < kGainPhaseSilentRms) {
    reading.problem = GainPhaseProblem::LeftSilent;
    return reading;
  }
  if (reading.rightRms < kGainPhaseSilentRms) {
    reading.problem = GainPhaseProblem::RightSilent;
    return reading;
  }
  if (sameSamples(left, right)) {
    reading.problem = GainPhaseProblem::Mono;
    return reading;
  }
  const double perFrame = 1.0 / (static_cast<double>(blocks) * length);
  const bool leftTone =
      reading.leftRms * reading.leftRms >= kLeastToneShare * sums.leftAc * perFrame;
  const bool rightTone =
      reading.rightRms * reading.rightRms >= kLeastToneShare * sums.rightAc * perFrame;
  const double coherence = std::norm(sums.cross) / (sums.left * sums.right);
  if (!leftTone || !rightTone || !(coherence >= kLeastCoherence)) {
    reading.problem = GainPhaseProblem::TonesDiffer;
    return reading;
  }
  const double gain = std::sqrt(sums.right / sums.left);
  const Complex turn = std::polar(1.0, -std::arg(sums.cross));
  // The blocks' spread about the figures: the log of each block's ratio over the whole one.
  double gainSquares = 0;
  double phaseSquares = 0;
  double leftSquares = 0;
  double rightSquares = 0;
  for (int k = 0; k < blocks; ++k) {
    double ac = 0;
    const Complex a = solver.solve(blockAt(left, k), ac);
    const Complex b = solver.solve(blockAt(right, k), ac);
    const double leftRms = std::sqrt(2.0) * std::abs(a);
    const double rightRms = std::sqrt(2.0) * std::abs(b);
    leftSquares += (leftRms - reading.leftRms) * (leftRms - reading.leftRms);
    rightSquares += (rightRms - reading.rightRms) * (rightRms - reading.rightRms);
    if (std::abs(a) == 0 || std::abs(b) == 0) continue;
    const Complex ratio = b / a * turn / gain;
    gainSquares += std::log(std::abs(ratio)) * std::log(std::abs(ratio));
    phaseSquares += std::arg(ratio) * std::arg(ratio);
  }
  const double count = blocks;
  const double ofMean = 1 / (count * (count - 1));
  reading.gainDb = 20 * std::log10(gain);
  reading.gainUncertaintyDb = 20 / std::numbers::ln10 * std::sqrt(gainSquares * ofMean);
  reading.phaseDegrees = std::arg(sums.cross) * 180 / std::numbers::pi;
  reading.phaseUncertaintyDegrees = std::sqrt(phaseSquares * ofMean) * 180 / std::numbers::pi;
  reading.leftRmsUncertainty = std::sqrt(leftSquares * ofMean);
  reading.rightRmsUncertainty = std::sqrt(rightSquares * ofMean);
  reading.problem = GainPhaseProblem::None;
  return reading;
}
