#include "response/sweep_design.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kTailSeconds = 0.5;
// The sweep's top stays this far below half the sample rate.
constexpr double kTopOfRate = 0.49;
// The sweep fades out over its top 2 %, above the band.
constexpr double kFadeOutSpan = 1.02;

double halfHannRise(double x) {
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

}  // namespace

double SweepDesign::amplitude() const {
  return std::pow(10.0, levelDbfs / 20.0);
}

double SweepDesign::secondsAt(double hz) const {
  return rateSeconds * std::log(hz / startHz);
}

std::optional<SweepDesign> makeSweepDesign(double bandLow, double bandHigh, double seconds,
                                           double levelDbfs, double sampleRate,
                                           std::string& error) {
  if (!(sampleRate >= 8000 && sampleRate <= 384000)) {
    error = "the sweep's rate must be 8000..384000 samples/s";
    return std::nullopt;
  }
  const double highest = sampleRate * kTopOfRate / (kFadeOutSpan * 1.01);
  if (!(bandLow >= 1 && bandHigh >= 2 * bandLow && bandHigh <= highest)) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "the band must span at least an octave from 1 Hz up to %.0f Hz at %.0f "
                  "samples/s",
                  std::floor(highest), sampleRate);
    error = text;
    return std::nullopt;
  }
  if (!(seconds >= 0.5 && seconds <= 60)) {
    error = "the sweep must last 0.5..60 seconds";
    return std::nullopt;
  }
  if (!(levelDbfs <= 0 && levelDbfs >= -60)) {
    error = "the sweep's level must be -60..0 dBFS";
    return std::nullopt;
  }
  SweepDesign d;
  d.sampleRate = sampleRate;
  d.bandLow = bandLow;
  d.bandHigh = bandHigh;
  d.levelDbfs = levelDbfs;
  d.requestedSeconds = seconds;
  d.startHz = bandLow / 2;
  d.stopHz = sampleRate * kTopOfRate;
  const double span = std::log(d.stopHz / d.startHz);
  // Whole cycles of the start frequency in L: the phase synchronisation of the harmonics.
  const double cycles = std::max(1.0, std::round(d.startHz * seconds / span));
  d.rateSeconds = cycles / d.startHz;
  d.sweepSeconds = d.rateSeconds * span;
  d.fadeInSeconds = d.secondsAt(std::sqrt(d.startHz * bandLow));
  d.fadeOutStartSeconds = d.secondsAt(d.stopHz / kFadeOutSpan);
  d.sweepFrames = static_cast<int64_t>(std::ceil(d.sweepSeconds * sampleRate));
  d.tailFrames = static_cast<int64_t>(std::round(kTailSeconds * sampleRate));
  return d;
}

double sweepSample(const SweepDesign& d, int64_t n, double clockOffset) {
  const double t = static_cast<double>(n) / (d.sampleRate * (1 + clockOffset));
  if (t < 0 || t >= d.sweepSeconds) return 0;
  double gain = 1;
  if (t < d.fadeInSeconds) gain = halfHannRise(t / d.fadeInSeconds);
  if (t > d.fadeOutStartSeconds) {
    gain = halfHannRise((d.sweepSeconds - t) / (d.sweepSeconds - d.fadeOutStartSeconds));
  }
  // 2 pi f1 L (e^(t/L) - 1) differs from 2 pi f1 L e^(t/L) by whole turns.
  const double phase = kTwoPi * d.startHz * d.rateSeconds * std::expm1(t / d.rateSeconds);
  return gain * d.amplitude() * std::sin(std::fmod(phase, kTwoPi));
}

void fillSweep(const SweepDesign& design, std::span<double> out, double clockOffset) {
  for (std::size_t n = 0; n < out.size(); ++n) {
    out[n] = sweepSample(design, static_cast<int64_t>(n), clockOffset);
  }
}

std::string sweepTag(const SweepDesign& d) {
  char text[200];
  std::snprintf(text, sizeof text,
                "qx7150-measure sweep band=%.17g:%.17g seconds=%.17g level=%.17g", d.bandLow,
                d.bandHigh, d.requestedSeconds, d.levelDbfs);
  return text;
}

std::optional<SweepDesign> sweepFromTag(const std::string& tag, double sampleRate) {
  std::istringstream words(tag);
  std::string program, kind, band, seconds, level;
  if (!(words >> program >> kind >> band >> seconds >> level)) return std::nullopt;
  if (program != "qx7150-measure" || kind != "sweep") return std::nullopt;
  double low = 0, high = 0, s = 0, dbfs = 0;
  if (std::sscanf(band.c_str(), "band=%lf:%lf", &low, &high) != 2 ||
      std::sscanf(seconds.c_str(), "seconds=%lf", &s) != 1 ||
      std::sscanf(level.c_str(), "level=%lf", &dbfs) != 1) {
    return std::nullopt;
  }
  std::string error;
  return makeSweepDesign(low, high, s, dbfs, sampleRate, error);
}
