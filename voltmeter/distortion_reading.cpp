#include "voltmeter/distortion_reading.h"

#include <algorithm>
#include <cmath>

#include "voltmeter/a_weighting.h"
#include "voltmeter/distortion_window.h"

namespace {

// A tone at least this share of the strongest one's power (-20 dB) is a strong tone, one that
// may be the fundamental of a stronger harmonic.
constexpr double kStrongTone = 0.01;
// A harmonic stands out of the noise when its bins hold more than noise alone would put there
// but once in a thousand times. The quantile is the standard normal's that, through the cube
// below, gives the one in a thousand found on white noise (the noise's own estimate from its
// neighbours lengthens the tail); nine harmonics of noise alone stand out about once in a
// hundred readings.
constexpr double kStandsOutQuantile = 3.7;
// What is lost in the noise lies below its estimate and this many deviations.
constexpr double kBoundDeviations = 3;
// The bins on each side of a harmonic's lobe that tell the noise under it.
constexpr int kNoiseBins = 16;

struct BinRange {
  int first;
  int last;  // inclusive; first > last is empty
  int size() const { return std::max(0, last - first + 1); }
};

// The bins either side of a harmonic's top that its power is read from.
constexpr int kHarmonicTopBins = 2;

double at(std::span<const double> level, int k) {
  return level[static_cast<std::size_t>(k)];
}

double sumOver(std::span<const double> level, BinRange range) {
  double sum = 0;
  for (int k = range.first; k <= range.last; ++k) sum += at(level, k);
  return sum;
}

// The last bin below half the rate.
int lastBin(const PowerSpectrum& s) {
  return static_cast<int>(s.toneLevel.size()) - 2;
}

BinRange intersect(BinRange a, BinRange b) {
  return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

// From 20 Hz (never the DC bin) to 20 kHz or the last bin below half the rate.
BinRange measuredBand(const PowerSpectrum& s) {
  const int low = std::max(1, static_cast<int>(std::ceil(kBandLowHz / s.binHz - 1e-9)));
  const int high = std::min(lastBin(s), static_cast<int>(std::floor(kBandHighHz / s.binHz + 1e-9)));
  return {low, high};
}

BinRange lobeAround(const PowerSpectrum& s, int centre) {
  return {std::max(1, centre - kLobeHalfWidth), std::min(lastBin(s) + 1, centre + kLobeHalfWidth)};
}

int strongestBin(std::span<const double> level, BinRange range) {
  int peak = range.first;
  for (int k = range.first; k <= range.last; ++k) {
    if (at(level, k) > at(level, peak)) peak = k;
  }
  return peak;
}

// The power-weighted mean bin of a lobe: for a window whose spectrum is symmetric, the tone's
// own frequency wherever it lies between bins.
double centroidBin(std::span<const double> level, BinRange lobe) {
  double weighted = 0;
  double sum = 0;
  for (int k = lobe.first; k <= lobe.last; ++k) {
    weighted += k * at(level, k);
    sum += at(level, k);
  }
  return sum > 0 ? weighted / sum : lobe.first;
}

// The lowest strong tone of which the strongest tone (at `peak`) is a harmonic 2..10, or the
// strongest itself. A candidate must be the top of its own lobe and far enough from the
// strongest that the two lobes do not merge.
int fundamentalBin(const PowerSpectrum& s, BinRange band, int peak) {
  const double strongest = at(s.toneLevel, peak);
  const double peakBin = centroidBin(s.toneLevel, lobeAround(s, peak));
  for (int order = kLastHarmonic; order >= kFirstHarmonic; --order) {
    const double candidate = peakBin / order;
    if (candidate < 2 * kLobeHalfWidth || candidate + 0.5 < band.first) continue;
    const int near = static_cast<int>(std::lround(candidate));
    const int top = strongestBin(s.toneLevel, {std::max(1, near - 2), near + 2});
    if (at(s.toneLevel, top) < kStrongTone * strongest) continue;
    if (strongestBin(s.toneLevel, lobeAround(s, top)) != top) continue;
    return top;
  }
  return peak;
}

// Whether bin k lies in the lobe of the fundamental or of one of its multiples.
bool inToneLobe(int k, double fundamental) {
  const double order = std::round(k / fundamental);
  return order >= 1 && std::abs(k - order * fundamental) <= kLobeHalfWidth + 0.5;
}

// The noise's mean level per bin beside a lobe, and how many bins told it (0: none did).
struct NoiseEstimate {
  double mean = 0;
  int bins = 0;
};

NoiseEstimate noiseBeside(const PowerSpectrum& s, BinRange lobe, double fundamental) {
  NoiseEstimate noise;
  double sum = 0;
  const auto take = [&](int first, int last) {
    for (int k = std::max(first, kLobeHalfWidth); k <= std::min(last, lastBin(s)); ++k) {
      if (inToneLobe(k, fundamental)) continue;
      sum += at(s.toneLevel, k);
      ++noise.bins;
    }
  };
  take(lobe.first - kNoiseBins, lobe.first - 1);
  take(lobe.last + 1, lobe.last + kNoiseBins);
  if (noise.bins > 0) noise.mean = sum / noise.bins;
  return noise;
}

// The variance of the noise's power summed over `bins` neighbouring bins, per unit of the
// mean level squared.
double sumSpread(int bins) {
  double spread = 0;
  for (int d = -(bins - 1); d <= bins - 1; ++d) {
    spread += (bins - std::abs(d)) * binNoiseCorrelation(d);
  }
  return spread;
}

// The excess over its expected noise that a sum of noise power passes but once in a thousand
// times. The sum is near a gamma variate of the shape its mean and spread give (a few
// correlated bins: close to an exponential one, with a long tail), whose quantile the
// Wilson-Hilferty cube gives.
double noiseThreshold(double noise, double spread) {
  if (!(spread > 0) || !(noise > 0)) return 0;
  const double shape = noise * noise / (spread * spread);
  const double cube = 1 - 1 / (9 * shape) + kStandsOutQuantile / (3 * std::sqrt(shape));
  return noise * (cube * cube * cube - 1);
}

// The variance of the mean of many bins of noise, per bin, per unit of the mean level squared:
// each bin's variance and its covariance with every other.
double correlationSum() {
  double sum = 0;
  for (int d = -kLobeHalfWidth; d <= kLobeHalfWidth; ++d) sum += binNoiseCorrelation(d);
  return sum;
}

// One harmonic's power less its noise, the noise's expected power there and its standard
// deviation, all scaled as a lobe's sum.
struct HarmonicPower {
  double excess = 0;
  double noise = 0;
  double spread = 0;
  double crossVariance = 0;  // what the noise adds to, or takes from, a harmonic that is there
  double perBin = 0;         // the noise's mean level per bin
  bool standsOut() const { return excess > noiseThreshold(noise, spread); }
  double boundVariance() const { return spread * spread + crossVariance; }
  double bound() const {
    return std::max(0.0, excess) + kBoundDeviations * std::sqrt(boundVariance());
  }
};

// A harmonic's power is read from the few bins at the top of its lobe, where it stands highest
// over the noise: their sum, less the noise's share, over the share of a tone's power the
// window puts into those bins at the harmonic's known place between them. Scaled as a whole
// lobe's sum, like the fundamental's.
HarmonicPower harmonicPower(const PowerSpectrum& s, BinRange lobe, double centre,
                            double fundamental) {
  const int bin = static_cast<int>(std::lround(centre));
  const BinRange top = intersect(lobe, {bin - kHarmonicTopBins, bin + kHarmonicTopBins});
  double share = 0;
  for (int k = top.first; k <= top.last; ++k) share += windowShare(k - centre);
  if (top.size() == 0 || !(share > 0)) return {};
  const double scale = s.enbwBins / share;
  const double sum = sumOver(s.toneLevel, top);
  const NoiseEstimate noise = noiseBeside(s, lobe, fundamental);
  if (noise.bins == 0) return {sum * scale, 0, 0, 0};
  const double n = top.size();
  const double variance =
      noise.mean * noise.mean * (sumSpread(top.size()) + n * n * correlationSum() / noise.bins);
  const int averages = std::max(1, s.averages);
  const double excess = (sum - noise.mean * n) * scale;
  // A harmonic's field and the noise's add in amplitude: their cross term's variance is about
  // twice the product of their powers (over the bins' correlation).
  const double cross = 2 * correlationSum() * noise.mean * scale * std::max(0.0, excess) / averages;
  return {excess, noise.mean * n * scale, std::sqrt(variance / averages) * scale, cross,
          noise.mean};
}

// The last bin the harmonics took, and the power found in them.
struct HarmonicsRead {
  int lastBin;
  double power;
};

// THD and its harmonics: each lobe takes only bins that the fundamental and the harmonics below
// it have not taken (lobes that touch).
HarmonicsRead readHarmonics(const PowerSpectrum& s, BinRange fundamentalLobe, double fundamental,
                            double fundamentalPower, DistortionReading& reading) {
  const double top = std::min(kBandHighHz / s.binHz, static_cast<double>(lastBin(s))) + 0.5;
  double found = 0;
  double lostExcess = 0;    // the lost harmonics' power less their noise, summed
  double lostNoise = 0;     // their noise
  double lostVariance = 0;  // and the variance of that sum
  double noiseSum = 0;      // the noise per bin beside each harmonic, summed
  int taken = fundamentalLobe.last;
  for (int order = kFirstHarmonic; order <= reading.lastHarmonic; ++order) {
    const double centre = order * fundamental;
    if (centre > top) break;
    const int bin = static_cast<int>(std::lround(centre));
    const BinRange lobe{std::max(bin - kLobeHalfWidth, taken + 1),
                        std::min(bin + kLobeHalfWidth, lastBin(s) + 1)};
    taken = std::max(taken, lobe.last);
    const HarmonicPower power = harmonicPower(s, lobe, centre, fundamental);
    HarmonicLine& line = reading.harmonics[static_cast<std::size_t>(reading.harmonicCount++)];
    noiseSum += power.perBin;
    line.order = order;
    line.hertz = centre * s.binHz;
    if (power.standsOut()) {
      found += power.excess;
      line.ratio = std::sqrt(power.excess / fundamentalPower);
      if (power.noise > 0) line.overNoise = power.excess / power.noise;
    } else {
      lostExcess += power.excess;
      lostNoise += power.noise;
      lostVariance += power.boundVariance();
      line.upperBound = std::sqrt(power.bound() / fundamentalPower);
    }
  }
  if (reading.harmonicCount == 0) return {taken, 0};
  reading.harmonicNoise = noiseSum / reading.harmonicCount;
  // The lost harmonics together: present when their summed excess stands out of its own
  // spread. Else they lie below their summed excess and three of its deviations; THD is the
  // harmonics found while that could add at most as much again (3 dB), else a bound.
  const double lostSpread = std::sqrt(lostVariance);
  const double lostBound = std::max(0.0, lostExcess) + kBoundDeviations * lostSpread;
  if (lostExcess > noiseThreshold(lostNoise, lostSpread)) {
    found += lostExcess;
  } else if (lostBound > found) {
    reading.thdUpperBound = std::sqrt((found + lostBound) / fundamentalPower);
    return {taken, found};
  }
  reading.thd = std::sqrt(found / fundamentalPower);
  return {taken, found};
}

// The residual's power through the A-weighting: every measured bin but the fundamental's lobe.
double weightedResidual(const PowerSpectrum& s, BinRange range, BinRange fundamentalLobe) {
  double sum = 0;
  for (int k = range.first; k <= range.last; ++k) {
    if (k >= fundamentalLobe.first && k <= fundamentalLobe.last) continue;
    sum += at(s.toneLevel, k) * aWeightingPowerGain(k * s.binHz);
  }
  return sum;
}

std::optional<double> sinadOf(double fundamental, double residual) {
  if (!(residual > 0)) return std::nullopt;
  return 10 * std::log10((fundamental + residual) / residual);
}

}  // namespace

SpectrumTone toneAround(const PowerSpectrum& s, std::size_t bin) {
  if (s.toneLevel.size() < 4 || bin >= s.toneLevel.size() || !(s.enbwBins > 0)) return {};
  const BinRange lobe = lobeAround(s, std::max(1, static_cast<int>(bin)));
  return {centroidBin(s.toneLevel, lobe) * s.binHz, sumOver(s.toneLevel, lobe) / s.enbwBins};
}

DistortionReading readDistortion(const PowerSpectrum& s, int lastHarmonic) {
  DistortionReading reading;
  reading.lastHarmonic = std::clamp(lastHarmonic, kFirstHarmonic, kMostHarmonics + 1);
  if (s.toneLevel.size() < 4 || !(s.binHz > 0) || !(s.enbwBins > 0)) return reading;
  const BinRange band = measuredBand(s);
  if (band.first > band.last) return reading;

  const int peak = fundamentalBin(s, band, strongestBin(s.toneLevel, band));
  // The fundamental's whole lobe, also where it reaches past the band's edge (a 20 Hz tone).
  const BinRange lobe = lobeAround(s, peak);
  const double fundamental = sumOver(s.toneLevel, lobe);
  const double fundamentalRms = std::sqrt(fundamental / s.enbwBins);
  if (!(fundamentalRms >= kSmallestFundamentalRms)) return reading;
  const double fundamentalBin = centroidBin(s.toneLevel, lobe);

  DistortionReading candidate = reading;
  const HarmonicsRead harmonics = readHarmonics(s, lobe, fundamentalBin, fundamental, candidate);
  // The band's edges are included: lobes of tones on them count whole.
  const BinRange measured{std::min(band.first, lobe.first), std::max(band.last, harmonics.lastBin)};
  // Summed beside the fundamental's lobe, not as the whole less the lobe: a 24-bit floor lies
  // 150 dB under the fundamental, below the rounding of a sum that holds the fundamental.
  const double residual = sumOver(s.toneLevel, {measured.first, lobe.first - 1}) +
                          sumOver(s.toneLevel, {lobe.last + 1, measured.last});
  // The tone (fundamental and harmonics) must carry more power than the rest.
  if (!(fundamental + harmonics.power > residual - harmonics.power)) return reading;

  candidate.valid = true;
  candidate.fundamentalHz = fundamentalBin * s.binHz;
  candidate.fundamentalRms = fundamentalRms;
  candidate.thdn = std::sqrt(residual / fundamental);
  candidate.sinadDb = sinadOf(fundamental, residual);
  const double weighted = weightedResidual(s, measured, lobe);
  candidate.thdnA = std::sqrt(weighted / fundamental);
  candidate.sinadADb = sinadOf(fundamental, weighted);
  return candidate;
}

std::optional<double> ratioPercent(std::optional<double> ratio) {
  if (!ratio) return std::nullopt;
  return 100 * *ratio;
}

std::optional<double> ratioDb(std::optional<double> ratio) {
  if (!ratio || !(*ratio > 0)) return std::nullopt;
  return 20 * std::log10(*ratio);
}
