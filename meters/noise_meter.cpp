#include "meters/noise_meter.h"

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "meters/weighting_468.h"
#include "voltmeter/a_weighting.h"

namespace {

constexpr int kLongestPoints = 1 << 17;
// The mean square of a full-scale sine: 0 dBFS.
constexpr double kFullScaleSine = 0.5;

// The share of the bin [centre - half, centre + half] inside [low, high].
double shareInside(double centre, double half, double low, double high) {
  const double from = std::max(centre - half, low);
  const double to = std::min(centre + half, high);
  return to > from ? (to - from) / (2 * half) : 0;
}

}  // namespace

struct NoiseMeter::Transform {
  int points;
  double* in = nullptr;
  fftw_complex* out = nullptr;
  fftw_plan plan = nullptr;
  std::vector<double> window;
  double windowSquares = 0;

  explicit Transform(int n) : points(n), window(static_cast<std::size_t>(n)) {
    in = fftw_alloc_real(static_cast<std::size_t>(n));
    out = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    for (int i = 0; i < n; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
      window[static_cast<std::size_t>(i)] = w;
      windowSquares += w * w;
    }
  }
  ~Transform() {
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
  }
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
};

NoiseMeter::NoiseMeter() {
  for (std::vector<double>& g : gain_) g.assign(kLongestPoints / 2 + 1, 0.0);
}

NoiseMeter::~NoiseMeter() = default;

int NoiseMeter::pointsFor(double rate) {
  const auto half = static_cast<uint32_t>(std::max(1.0, std::ceil(rate / 2)));
  return static_cast<int>(
      std::clamp<uint32_t>(std::bit_ceil(half), 1u << kShortestLog2, kLongestPoints));
}

void NoiseMeter::restart() {
  running_ = false;
  rate_ = 0;
}

void NoiseMeter::start(const FrameRing& ring) {
  rate_ = ring.sampleRate();
  gaps_ = ring.gapCount();
  runStart_ = ring.runStart();
  analysed_ = 0;
  running_ = rate_ > 0;
  if (!running_) return;
  const double rate = rate_;
  const int points = pointsFor(rate);
  const int slot = std::countr_zero(static_cast<unsigned>(points)) - kShortestLog2;
  if (!transforms_[static_cast<std::size_t>(slot)]) {
    transforms_[static_cast<std::size_t>(slot)] = std::make_unique<Transform>(points);
  }
  transform_ = transforms_[static_cast<std::size_t>(slot)].get();
  // Per bin: the band's share, and the weightings' power gains at the bin's centre.
  const double binHz = rate / points;
  for (int k = 0; k <= points / 2; ++k) {
    const double f = k * binHz;
    const double upTo20k = shareInside(f, binHz / 2, 0, kHighestHertz);
    const std::size_t i = static_cast<std::size_t>(k);
    gain_[0][i] = shareInside(f, binHz / 2, kLowestHertz, kHighestHertz);
    gain_[1][i] = upTo20k * aWeightingPowerGain(f);
    gain_[2][i] = upTo20k * itu468PowerGain(f);
  }
  next_ = ring.oldestIndex();
}

void NoiseMeter::update(const FrameRing& ring) {
  if (ring.sampleRate() == 0) return;
  const bool same =
      rate_ == ring.sampleRate() && gaps_ == ring.gapCount() && runStart_ == ring.runStart();
  if (!same) start(ring);
  if (!running_) return;
  if (next_ < ring.oldestIndex()) start(ring);
  const auto points = static_cast<uint64_t>(transform_->points);
  while (next_ + points <= ring.endIndex()) {
    analyse(ring, next_);
    next_ += points / 2;
  }
}

void NoiseMeter::analyse(const FrameRing& ring, uint64_t first) {
  Transform& t = *transform_;
  const std::size_t n = static_cast<std::size_t>(t.points);
  double mean = 0;
  for (std::size_t i = 0; i < n; ++i) mean += ring.at(first + i);
  mean /= static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) t.in[i] = t.window[i] * (ring.at(first + i) - mean);
  fftw_execute(t.plan);
  // Parseval: the window's mean square of the input is 2 / (N sum w^2) times the one-sided
  // bins' power.
  const double scale = 2.0 / (static_cast<double>(n) * t.windowSquares);
  std::array<double, kNoiseWeightings> sums{};
  for (std::size_t k = 1; k <= n / 2; ++k) {
    const double power = t.out[k][0] * t.out[k][0] + t.out[k][1] * t.out[k][1];
    const double half = k == n / 2 ? 0.5 : 1;  // the Nyquist bin has no mirror
    for (int w = 0; w < kNoiseWeightings; ++w)
      sums[static_cast<std::size_t>(w)] += half * power * gain_[static_cast<std::size_t>(w)][k];
  }
  for (double& s : sums) s *= scale;
  meanSquare_[static_cast<std::size_t>(analysed_ % kSlots)] = sums;
  ++analysed_;
}

NoiseReading NoiseMeter::read() const {
  NoiseReading r;
  if (!running_) {
    r.problem = "no input";
    return r;
  }
  if (analysed_ == 0) {
    r.problem = "too little sound yet";
    return r;
  }
  const double hop = transform_->points / 2.0;
  const double most = std::floor((kAverageSeconds * rate_ - transform_->points) / hop) + 1;
  const uint64_t count =
      std::min<uint64_t>({analysed_, static_cast<uint64_t>(std::max(1.0, most)), kSlots});
  std::array<double, kNoiseWeightings> sums{};
  for (uint64_t j = analysed_ - count; j < analysed_; ++j) {
    const auto& s = meanSquare_[static_cast<std::size_t>(j % kSlots)];
    for (std::size_t w = 0; w < sums.size(); ++w) sums[w] += s[w];
  }
  if (!(sums[0] > 0)) {
    r.problem = "the input holds no sound";
    return r;
  }
  for (std::size_t w = 0; w < sums.size(); ++w) {
    const double meanSquare = sums[w] / static_cast<double>(count);
    r.dbfs[w] = 10 * std::log10(std::max(meanSquare, 1e-30) / kFullScaleSine);
  }
  r.seconds = (static_cast<double>(count - 1) * hop + transform_->points) / rate_;
  r.present = true;
  return r;
}
