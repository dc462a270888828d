#include "voltmeter/distortion_analyzer.h"

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "voltmeter/distortion_window.h"

namespace {

// Full scale +-1 in 16-bit sample units: exact for every 16-bit sample.
constexpr double kSampleUnits = 32768;

int lengthIndex(int points) {
  return std::countr_zero(static_cast<unsigned>(points)) -
         std::countr_zero(static_cast<unsigned>(DistortionAnalyzer::kShortestPoints));
}

// The longest power-of-two length the frames hold, 0 when they hold less than the shortest.
int longestHeld(std::size_t frames) {
  if (frames < static_cast<std::size_t>(DistortionAnalyzer::kShortestPoints)) return 0;
  const std::size_t capped =
      std::min(frames, static_cast<std::size_t>(DistortionAnalyzer::kLongestPoints));
  return static_cast<int>(std::bit_floor(capped));
}

// A harmonic found less than this far above the noise in its bins (22 dB), or one lost in it,
// reads within about 1 dB only from a longer stretch of frames: each doubling of the length
// halves the noise per bin against the line. The stretch is then 64 times the length the
// fundamental wants (18 dB less noise per bin), as far as the frames hold it.
constexpr double kClearOverNoise = 160;
constexpr int kLengthening = 64;
// The noise limits the reading only where it lies 10 dB above the rounding of 16-bit samples
// (a step of one sample unit, 1/12 unit squared): a clean tone at its input's own floor keeps
// its length.
constexpr double kNoiseOverRounding = 10;
constexpr double kRoundingVariance = 1.0 / 12;

// Whether the noise limits the reading: it lies above the rounding's, and a harmonic is lost
// in it or found close to it.
bool noiseLimited(const DistortionReading& r, int points, double enbwBins) {
  const double rounding = 2 * kRoundingVariance * enbwBins / points;
  if (!(r.harmonicNoise > kNoiseOverRounding * rounding)) return false;
  if (r.thdUpperBound) return true;
  for (int i = 0; i < r.harmonicCount; ++i) {
    const HarmonicLine& line = r.harmonics[static_cast<std::size_t>(i)];
    if (line.ratio && line.overNoise > 0 && line.overNoise < kClearOverNoise) return true;
  }
  return false;
}

}  // namespace

// One length's window, its sums and FFTW's plan with its aligned buffers.
struct DistortionAnalyzer::Transform {
  explicit Transform(int n) : points(n), window(static_cast<std::size_t>(n)) {
    double sumOfSquares = 0;
    for (int k = 0; k < n; ++k) {
      window[static_cast<std::size_t>(k)] = distortionWindowValue(k, n);
      windowSum += window[static_cast<std::size_t>(k)];
      sumOfSquares += window[static_cast<std::size_t>(k)] * window[static_cast<std::size_t>(k)];
    }
    enbwBins = n * sumOfSquares / (windowSum * windowSum);
    input = fftw_alloc_real(static_cast<std::size_t>(n));
    output = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    // FFTW_ESTIMATE: the same plan, and so the same figures, on every run and machine.
    plan = fftw_plan_dft_r2c_1d(n, input, output, FFTW_ESTIMATE);
  }
  ~Transform() {
    fftw_destroy_plan(plan);
    fftw_free(output);
    fftw_free(input);
  }
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  int points;
  std::vector<double> window;
  double windowSum = 0;
  double enbwBins = 1;
  double* input = nullptr;
  fftw_complex* output = nullptr;
  fftw_plan plan = nullptr;
};

DistortionAnalyzer::DistortionAnalyzer() {
  transformOf(kShortestPoints);
}

DistortionAnalyzer::~DistortionAnalyzer() = default;

double DistortionAnalyzer::enbwBins() const {
  return transforms_[0]->enbwBins;
}

int DistortionAnalyzer::wantedPoints(double hertz, double sampleRate) {
  if (!(hertz > 0) || !(sampleRate > 0)) return kShortestPoints;
  const double frames = kWantedPeriods * sampleRate / hertz;
  if (!(frames < kLongestPoints)) return kLongestPoints;
  return std::max(kShortestPoints,
                  static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::ceil(frames)))));
}

DistortionAnalyzer::Transform& DistortionAnalyzer::transformOf(int points) {
  auto& slot = transforms_[static_cast<std::size_t>(lengthIndex(points))];
  if (!slot) {
    slot = std::make_unique<Transform>(points);
    const auto bins = static_cast<std::size_t>(points / 2 + 1);
    if (toneLevel_.size() < bins) toneLevel_.resize(bins);
  }
  return *slot;
}

const DistortionReading& DistortionAnalyzer::analyse(std::span<const float> frames,
                                                     double sampleRate,
                                                     const DistortionSettings& settings) {
  return analyse(RecentFrames{{}, frames, sampleRate}, settings);
}

const DistortionReading& DistortionAnalyzer::analyse(const RecentFrames& frames,
                                                     const DistortionSettings& settings) {
  reading_ = {};
  spectrum_ = {};
  points_ = 0;
  const int held = longestHeld(frames.size());
  if (held == 0 || !(frames.sampleRate > 0)) return reading_;
  // A short look finds the fundamental; longer ones follow while it wants more (a low tone
  // read at first on too few periods reads higher than it is, so a second step may follow).
  int points = std::min(held, wantedPoints(settings.toneHertz, frames.sampleRate));
  for (;;) {
    readAt(frames, points, settings);
    if (!reading_.valid) break;
    const int next = std::min(held, wantedPoints(reading_.fundamentalHz, frames.sampleRate));
    if (next <= points) break;
    points = next;
  }
  // A harmonic close to the noise: a longer stretch, where the frames hold it. With averaging
  // on, the average narrows the noise instead, on a length that stays the same.
  if (reading_.valid && settings.averages <= 1) {
    const int longer = std::min(held, points * kLengthening);
    if (longer > points && noiseLimited(reading_, points, spectrum_.enbwBins)) {
      readAt(frames, longer, settings);
    }
  }
  average(settings, frames.sampleRate);
  if (settings.averages > 1) reading_ = readDistortion(spectrum_, settings.lastHarmonic);
  if (reading_.valid && points_ < kFewestPeriods * frames.sampleRate / reading_.fundamentalHz) {
    reading_ = {};  // too few periods yet: no reading rather than a wrong one
  }
  return reading_;
}

void DistortionAnalyzer::readAt(const RecentFrames& frames, int points,
                                const DistortionSettings& settings) {
  transform(frames, points);
  spectrum_.binHz = frames.sampleRate / points;
  reading_ = readDistortion(spectrum_, settings.lastHarmonic);
}

void DistortionAnalyzer::transform(const RecentFrames& frames, int points) {
  Transform& t = transformOf(points);
  // The newest `points` frames: the end of `older` (when `newer` is shorter), then `newer`.
  const std::size_t n = static_cast<std::size_t>(points);
  const std::size_t fromNewer = std::min(n, frames.newer.size());
  const std::span<const float> head = frames.older.last(n - fromNewer);
  const std::span<const float> tail = frames.newer.last(fromNewer);
  const auto sample = [&](std::size_t k) {
    return kSampleUnits * (k < head.size() ? head[k] : tail[k - head.size()]);
  };
  double weighted = 0;
  for (std::size_t k = 0; k < n; ++k) weighted += t.window[k] * sample(k);
  const double mean = weighted / t.windowSum;
  for (std::size_t k = 0; k < n; ++k) t.input[k] = t.window[k] * (sample(k) - mean);
  fftw_execute(t.plan);
  // A tone of amplitude A centred on bin k gives |X[k]| = A * windowSum / 2, so its rms level
  // squared is 2 |X[k]|^2 / windowSum^2.
  const double scale = 2 / (t.windowSum * t.windowSum);
  const std::size_t bins = n / 2 + 1;
  for (std::size_t k = 0; k < bins; ++k) {
    toneLevel_[k] = scale * (t.output[k][0] * t.output[k][0] + t.output[k][1] * t.output[k][1]);
  }
  points_ = points;
  spectrum_.toneLevel = std::span<const double>(toneLevel_).first(bins);
  spectrum_.enbwBins = t.enbwBins;
  spectrum_.averages = 1;
}

void DistortionAnalyzer::average(const DistortionSettings& settings, double sampleRate) {
  const int wanted = std::clamp(settings.averages, 1, kMostAverages);
  if (wanted == 1 || points_ == 0) {
    averaged_ = 0;
    return;
  }
  // Another length or rate is another spectrum: the average starts again.
  if (points_ != averagedPoints_ || sampleRate != averagedRate_) averaged_ = 0;
  averagedPoints_ = points_;
  averagedRate_ = sampleRate;
  const std::size_t bins = spectrum_.toneLevel.size();
  if (average_.size() < bins) average_.resize(toneLevel_.size());
  // The mean of the analyses so far up to `wanted`, then each new one weighs 1 / wanted.
  averaged_ = std::min(averaged_ + 1, wanted);
  const double weight = 1.0 / averaged_;
  for (std::size_t k = 0; k < bins; ++k) {
    average_[k] =
        averaged_ == 1 ? toneLevel_[k] : average_[k] + weight * (toneLevel_[k] - average_[k]);
  }
  spectrum_.toneLevel = std::span<const double>(average_).first(bins);
  spectrum_.averages = averaged_;
}

void copySelectedChannel(const InstrumentState& state,
                         std::span<float, DistortionAnalyzer::kShortestPoints> samples) {
  const int channel = state.RightChannel != 0 ? 1 : 0;
  for (int k = 0; k < DistortionAnalyzer::kShortestPoints; ++k) {
    samples[static_cast<std::size_t>(k)] =
        static_cast<float>(state.SampleBuffer[2 * k + channel] / kSampleUnits);
  }
}
