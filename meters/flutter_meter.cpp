#include "meters/flutter_meter.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "meters/flutter_weighting.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The speed samples come at kTrackHertz or a little faster (the input's rate over a whole
// decimation); below 8 kHz of input, at the input's rate over one.
constexpr double kTrackHertz = 4000;
constexpr double kHighestTrackHertz = 8000;
constexpr std::size_t kTrackCapacity =
    static_cast<std::size_t>((FlutterMeter::kTrackSeconds + 0.5) * kHighestTrackHertz);

// The mixing filter: flat to kPassHertz (the tone's sidebands up to 200 Hz and a speed error of
// 10 %), kStopDb down from kStopHertz (the image at twice the tone, the alias of the track rate).
constexpr double kPassHertz = 500;
constexpr double kStopHertz = 1300;
constexpr double kStopDb = 120;
constexpr int kMostTaps = 2049;

// The tone must carry at least half the input's power.
constexpr double kLeastToneShare = 0.5;
// A stretch where the tone's power falls below this share of its mean is a dropout.
constexpr double kDropoutShare = 0.25;
// The two-sigma meter's levels: exceeded 2.5 % and 97.5 % of the time.
constexpr double kTail = 0.025;
constexpr int kFine = 4;  // the track's rate is multiplied by this for the meter
constexpr double kSpectrumLowest = 0.5;
constexpr double kSpectrumHighest = 200;

double besselI0(double x) {
  double sum = 1;
  double term = 1;
  for (int k = 1; k < 200; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < 1e-17 * sum) break;
  }
  return sum;
}

// The cubic through four neighbours, at a fraction t of the way from the second to the third.
struct CubicWeights {
  double w0, w1, w2, w3;
};
constexpr CubicWeights cubicAt(double t) {
  return {-t * (t - 1) * (t - 2) / 6, (t + 1) * (t - 1) * (t - 2) / 2, -(t + 1) * t * (t - 2) / 2,
          (t + 1) * t * (t - 1) / 6};
}

}  // namespace

struct FlutterMeter::Fft {
  double* in = nullptr;
  fftw_complex* out = nullptr;
  fftw_plan plan = nullptr;

  Fft() {
    in = fftw_alloc_real(kSpectrumPoints);
    out = fftw_alloc_complex(kSpectrumPoints / 2 + 1);
    plan = fftw_plan_dft_r2c_1d(kSpectrumPoints, in, out, FFTW_ESTIMATE);
  }
  ~Fft() {
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
  }
  Fft(const Fft&) = delete;
  Fft& operator=(const Fft&) = delete;
};

FlutterMeter::FlutterMeter()
    : frequency_(kTrackCapacity),
      tonePower_(kTrackCapacity),
      inputPower_(kTrackCapacity),
      deviation_(kTrackCapacity),
      filtered_(kTrackCapacity),
      fine_(kTrackCapacity * kFine),
      fft_(std::make_unique<Fft>()) {
  lowPass_.reserve(kMostTaps);
  shifted_.reserve(kMostTaps);
  spectrum_.peakPercent.reserve(kSpectrumPoints / 2 + 1);
}

FlutterMeter::~FlutterMeter() = default;

double FlutterMeter::trackRate(double rate) {
  const double decimation = std::max(1.0, std::floor(rate / kTrackHertz));
  return rate / decimation;
}

void FlutterMeter::setToneHertz(double hertz) {
  const double tone =
      std::clamp(std::isfinite(hertz) ? hertz : kNominalHertz, kLowestToneHertz, kHighestToneHertz);
  if (tone == toneHertz_) return;
  toneHertz_ = tone;
  restart();
}

void FlutterMeter::restart() {
  running_ = false;
  rate_ = 0;
}

void FlutterMeter::designMixer(double rate) {
  const double transition = kTwoPi * (kStopHertz - kPassHertz) / rate;
  int taps = static_cast<int>(std::ceil((kStopDb - 7.95) / (2.285 * transition))) + 1;
  taps = std::min(taps | 1, kMostTaps);
  const double beta = 0.1102 * (kStopDb - 8.7);
  const double cutoff = 0.5 * (kPassHertz + kStopHertz) / rate;  // cycles per frame
  const double middle = 0.5 * (taps - 1);
  lowPass_.assign(static_cast<std::size_t>(taps), 0.0);
  double sum = 0;
  for (int k = 0; k < taps; ++k) {
    const double x = k - middle;
    const double ratio = x / middle;
    const double window =
        besselI0(beta * std::sqrt(std::max(0.0, 1 - ratio * ratio))) / besselI0(beta);
    const double sinc =
        x == 0 ? 2 * cutoff : std::sin(kTwoPi * cutoff * x) / (std::numbers::pi * x);
    lowPass_[static_cast<std::size_t>(k)] = sinc * window;
    sum += sinc * window;
  }
  for (double& h : lowPass_) h /= sum;
  // Mixing after filtering: sum_k h[k] x[n-k] e^{-jw(n-k)} = e^{-jwn} sum_k h[k] e^{jwk} x[n-k].
  shifted_.assign(static_cast<std::size_t>(taps), {});
  const double w = kTwoPi * toneHertz_ / rate;
  for (int k = 0; k < taps; ++k) {
    shifted_[static_cast<std::size_t>(k)] =
        lowPass_[static_cast<std::size_t>(k)] * std::polar(1.0, w * k);
  }
  taps_ = taps;
}

void FlutterMeter::start(const FrameRing& ring) {
  rate_ = ring.sampleRate();
  gaps_ = ring.gapCount();
  runStart_ = ring.runStart();
  stored_ = 0;
  haveLast_ = false;
  running_ = rate_ > 0 && rate_ <= kHighestRate && rate_ >= 2.5 * toneHertz_;
  if (!running_) return;
  const double rate = rate_;
  decimation_ = static_cast<int>(std::max(1.0, std::floor(rate / kTrackHertz)));
  trackRate_ = rate / decimation_;
  designMixer(rate);
  next_ = ring.oldestIndex() + static_cast<uint64_t>(taps_ - 1);
}

void FlutterMeter::update(const FrameRing& ring) {
  if (ring.sampleRate() == 0) return;
  const bool same =
      rate_ == ring.sampleRate() && gaps_ == ring.gapCount() && runStart_ == ring.runStart();
  if (!same) start(ring);
  if (!running_) return;
  // Fallen behind the ring (not updated for longer than it holds): start again from its oldest.
  if (next_ - static_cast<uint64_t>(taps_ - 1) < ring.oldestIndex()) start(ring);
  while (next_ < ring.endIndex()) {
    demodulateAt(ring, next_);
    next_ += static_cast<uint64_t>(decimation_);
  }
}

void FlutterMeter::demodulateAt(const FrameRing& ring, uint64_t centre) {
  std::complex<double> sum = 0;
  for (int k = 0; k < taps_; ++k) {
    sum += shifted_[static_cast<std::size_t>(k)] *
           static_cast<double>(ring.at(centre - static_cast<uint64_t>(k)));
  }
  double power = 0;
  for (int k = 0; k < decimation_; ++k) {
    const double x = ring.at(centre - static_cast<uint64_t>(k));
    power += x * x;
  }
  // The reference's phase at the frame, in cycles, kept small.
  const double cycles =
      std::fmod(static_cast<double>(centre - runStart_) * toneHertz_ / rate_, 1.0);
  const std::complex<double> y = sum * std::polar(1.0, -kTwoPi * cycles);
  if (haveLast_) {
    const double step = std::arg(y * std::conj(last_));
    const std::size_t slot = static_cast<std::size_t>(stored_ % kTrackCapacity);
    frequency_[slot] = toneHertz_ + step * trackRate_ / kTwoPi;
    tonePower_[slot] = 2 * std::norm(y);
    inputPower_[slot] = power / decimation_;
    ++stored_;
  }
  last_ = y;
  haveLast_ = true;
}

std::size_t FlutterMeter::trackSize() const {
  const std::size_t held = static_cast<std::size_t>(
      std::min<double>(kTrackSeconds * trackRate_, static_cast<double>(kTrackCapacity)));
  return static_cast<std::size_t>(std::min<uint64_t>(stored_, held));
}

double FlutterMeter::track(std::size_t i) const {
  const uint64_t index = stored_ - trackSize() + first_ + i;
  return frequency_[static_cast<std::size_t>(index % kTrackCapacity)];
}

void FlutterMeter::fillDeviation(double meanHertz) {
  const std::size_t n = trackSize() - first_ - 3;
  for (std::size_t j = 0; j < n; ++j) {
    // The five-point derivative of the phase from four successive phase steps.
    const double hertz = (7 * (track(j + 1) + track(j + 2)) - track(j) - track(j + 3)) / 12;
    deviation_[j] = 100 * (hertz - meanHertz) / meanHertz;
  }
}

double FlutterMeter::twoSigma(const std::vector<double>& values, std::size_t first) {
  const std::size_t n = trackSize() - first_ - 3;
  static constexpr CubicWeights kAt[kFine - 1] = {cubicAt(0.25), cubicAt(0.5), cubicAt(0.75)};
  std::size_t count = 0;
  for (std::size_t i = first; i + 2 < n; ++i) {
    const double p0 = values[i - 1], p1 = values[i], p2 = values[i + 1], p3 = values[i + 2];
    fine_[count++] = p1;
    for (const CubicWeights& c : kAt)
      fine_[count++] = c.w0 * p0 + c.w1 * p1 + c.w2 * p2 + c.w3 * p3;
  }
  if (count < 2) return 0;
  const auto begin = fine_.begin();
  const auto end = begin + static_cast<std::ptrdiff_t>(count);
  const auto low = begin + static_cast<std::ptrdiff_t>(kTail * static_cast<double>(count - 1));
  const auto high =
      begin + static_cast<std::ptrdiff_t>((1 - kTail) * static_cast<double>(count - 1));
  std::nth_element(begin, low, end);
  const double lowValue = *low;
  std::nth_element(low + 1, high, end);
  return 0.5 * (*high - lowValue);
}

FlutterReading FlutterMeter::read() {
  FlutterReading r;
  spectrum_.peakPercent.clear();
  if (!running_) {
    r.problem = rate_ == 0 ? "no input" : "the input's rate is too low or too high for the tone";
    return r;
  }
  first_ = 0;
  const std::size_t held = trackSize();
  const auto slotOf = [this, held](std::size_t i) {
    return static_cast<std::size_t>((stored_ - held + i) % kTrackCapacity);
  };
  double tone = 0, input = 0;
  for (std::size_t i = 0; i < held; ++i) {
    tone += tonePower_[slotOf(i)];
    input += inputPower_[slotOf(i)];
  }
  if (!(input > 0) || tone < kLeastToneShare * input) {
    r.problem = "no tone near the test tone";
    return r;
  }
  // A dropout (the tone's power below a quarter of its mean) breaks the speed track: the
  // reading rests on what follows the last one.
  const double dropout = kDropoutShare * tone / static_cast<double>(held);
  for (std::size_t i = held; i-- > 0;) {
    if (tonePower_[slotOf(i)] < dropout) {
      first_ = i + 1;
      break;
    }
  }
  const std::size_t n = held - first_;
  const std::size_t settle = static_cast<std::size_t>(kSettleSeconds * trackRate_);
  if (n < settle + static_cast<std::size_t>(kFewestSeconds * trackRate_) + 4) {
    r.problem = first_ > 0 ? "the tone dropped out" : "too little of the tone yet";
    return r;
  }
  double sum = 0;
  for (std::size_t i = first_; i < held; ++i) sum += frequency_[slotOf(i)];
  r.meanHertz = sum / static_cast<double>(n);
  r.speedErrorPercent = 100 * (r.meanHertz - toneHertz_) / toneHertz_;
  if (std::abs(r.speedErrorPercent) > kLargestSpeedErrorPercent) {
    r.problem = "the tone is far from the test tone";
    return r;
  }
  fillDeviation(r.meanHertz);
  const std::size_t count = n - 3;

  // Drift: the least-squares line's rise across the track.
  const double middle = 0.5 * static_cast<double>(count - 1);
  double sxy = 0, sxx = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(i) - middle;
    sxy += x * deviation_[i];
    sxx += x * x;
  }
  r.driftPercent = sxy / sxx * static_cast<double>(count - 1);

  // Unweighted: band-limited to 200 Hz.
  std::array<Biquad, 2> band = flutterBandLimit(trackRate_);
  for (std::size_t i = 0; i < count; ++i) {
    filtered_[i] = band[1].step(band[0].step(deviation_[i]));
  }
  r.unweightedPeakPercent = twoSigma(filtered_, settle);
  {
    // The spectrum of the newest settled part, while the band-limited track is at hand.
    const std::size_t points = std::min<std::size_t>(kSpectrumPoints, count - settle);
    const std::size_t from = count - points;
    double windowSum = 0;
    for (int i = 0; i < kSpectrumPoints; ++i) fft_->in[i] = 0;
    for (std::size_t i = 0; i < points; ++i) {
      const double w = 0.5 - 0.5 * std::cos(kTwoPi * (static_cast<double>(i) + 0.5) /
                                            static_cast<double>(points));
      fft_->in[i] = w * filtered_[from + i];
      windowSum += w;
    }
    fftw_execute(fft_->plan);
    spectrum_.binHz = trackRate_ / kSpectrumPoints;
    const int first = static_cast<int>(std::ceil(kSpectrumLowest / spectrum_.binHz));
    const int last = static_cast<int>(std::floor(kSpectrumHighest / spectrum_.binHz));
    spectrum_.firstHertz = first * spectrum_.binHz;
    for (int k = first; k <= last; ++k) {
      spectrum_.peakPercent.push_back(2 * std::hypot(fft_->out[k][0], fft_->out[k][1]) / windowSum);
    }
  }

  // Weighted: band-limited, then through the flutter weighting.
  band = flutterBandLimit(trackRate_);
  std::array<Biquad, 3> weighting = flutterWeightingFilter(trackRate_);
  for (std::size_t i = 0; i < count; ++i) {
    double v = band[1].step(band[0].step(deviation_[i]));
    for (Biquad& q : weighting) v = q.step(v);
    filtered_[i] = v;
  }
  double mean = 0;
  for (std::size_t i = settle; i < count; ++i) mean += filtered_[i];
  mean /= static_cast<double>(count - settle);
  double squares = 0;
  for (std::size_t i = settle; i < count; ++i)
    squares += (filtered_[i] - mean) * (filtered_[i] - mean);
  r.weightedRmsPercent = std::sqrt(squares / static_cast<double>(count - settle));
  r.weightedPeakPercent = twoSigma(filtered_, settle);
  r.spanSeconds = static_cast<double>(count - settle) / trackRate_;
  r.present = true;
  return r;
}

const FlutterSpectrum& FlutterMeter::spectrum() {
  return spectrum_;
}
