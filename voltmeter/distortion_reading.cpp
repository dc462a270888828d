#include "voltmeter/distortion_reading.h"

#include <algorithm>
#include <cmath>

namespace {

struct BinRange {
  int first;
  int last;  // inclusive; first > last is empty
};

double sumOver(std::span<const double> level, BinRange range) {
  double sum = 0;
  for (int k = range.first; k <= range.last; ++k) sum += level[static_cast<std::size_t>(k)];
  return sum;
}

BinRange intersect(BinRange a, BinRange b) {
  return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

// From 20 Hz (never the DC bin) to 20 kHz or the last bin below half the rate.
BinRange measuredBand(const PowerSpectrum& s) {
  const int lastBin = static_cast<int>(s.toneLevel.size()) - 2;
  const int low = std::max(1, static_cast<int>(std::ceil(kBandLowHz / s.binHz)));
  const int high = std::min(lastBin, static_cast<int>(std::floor(kBandHighHz / s.binHz)));
  return {low, high};
}

int strongestBin(std::span<const double> level, BinRange band) {
  int peak = band.first;
  for (int k = band.first; k <= band.last; ++k) {
    if (level[static_cast<std::size_t>(k)] > level[static_cast<std::size_t>(peak)]) peak = k;
  }
  return peak;
}

// The power-weighted mean bin of a lobe: for a window whose spectrum is symmetric, the tone's
// own frequency wherever it lies between bins.
double centroidBin(std::span<const double> level, BinRange lobe) {
  double weighted = 0;
  double sum = 0;
  for (int k = lobe.first; k <= lobe.last; ++k) {
    weighted += k * level[static_cast<std::size_t>(k)];
    sum += level[static_cast<std::size_t>(k)];
  }
  return sum > 0 ? weighted / sum : lobe.first;
}

// Power of harmonics 2..10 that lie below the band's edge, each lobe taking only bins that the
// fundamental and the harmonics below it have not taken (low fundamentals have touching lobes).
// Empty when no harmonic lies in the band.
std::optional<double> harmonicPower(const PowerSpectrum& s, BinRange band, BinRange fundamental,
                                    double fundamentalBin) {
  std::optional<double> power;
  int taken = fundamental.last;
  for (int h = kFirstHarmonic; h <= kLastHarmonic; ++h) {
    const double centre = h * fundamentalBin;
    if (centre > band.last) break;
    const int bin = static_cast<int>(std::lround(centre));
    const BinRange lobe{std::max(bin - kLobeHalfWidth, taken + 1),
                        std::min(bin + kLobeHalfWidth, band.last)};
    power = power.value_or(0) + sumOver(s.toneLevel, lobe);
    taken = std::max(taken, lobe.last);
  }
  return power;
}

}  // namespace

DistortionReading readDistortion(const PowerSpectrum& s) {
  DistortionReading reading;
  if (s.toneLevel.size() < 4 || !(s.binHz > 0) || !(s.enbwBins > 0)) return reading;
  const BinRange band = measuredBand(s);
  if (band.first > band.last) return reading;

  const int peak = strongestBin(s.toneLevel, band);
  const int lastBin = static_cast<int>(s.toneLevel.size()) - 1;
  const BinRange lobe{std::max(1, peak - kLobeHalfWidth), std::min(lastBin, peak + kLobeHalfWidth)};
  const double fundamental = sumOver(s.toneLevel, intersect(lobe, band));
  const double residual = std::max(0.0, sumOver(s.toneLevel, band) - fundamental);
  const double fundamentalRms = std::sqrt(fundamental / s.enbwBins);
  if (!(fundamentalRms >= kSmallestFundamentalRms) || !(fundamental > residual)) return reading;

  const double fundamentalBin = centroidBin(s.toneLevel, lobe);
  reading.valid = true;
  reading.fundamentalHz = fundamentalBin * s.binHz;
  reading.fundamentalRms = fundamentalRms;
  if (const auto harmonics = harmonicPower(s, band, lobe, fundamentalBin)) {
    reading.thd = std::sqrt(*harmonics / fundamental);
  }
  reading.thdn = std::sqrt(residual / fundamental);
  if (residual > 0) reading.sinadDb = 10 * std::log10((fundamental + residual) / residual);
  return reading;
}

std::optional<double> ratioPercent(std::optional<double> ratio) {
  if (!ratio) return std::nullopt;
  return 100 * *ratio;
}

std::optional<double> ratioDb(std::optional<double> ratio) {
  if (!ratio || !(*ratio > 0)) return std::nullopt;
  return 20 * std::log10(*ratio);
}
