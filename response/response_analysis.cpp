#include "response/response_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <numbers>

#include "response/excess_phase_fit.h"
#include "response/sweep_deconvolution.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A recording whose RMS level stays below this (-110 dBFS) holds no sweep.
constexpr double kSilentRms = 3.2e-6;
// Clock offsets beyond this are no sound card's: the fit has gone astray.
constexpr double kLargestClockOffset = 2e-3;
constexpr int kClockPasses = 3;
// A deconvolved recording whose peak stands less than this far above its mean power holds no
// impulse response: the recording is not of this sweep.
constexpr double kLeastProminence = 100;
// The phase is fitted up to this fraction of the band's top: the minimum phase near the top depends
// most on the magnitude above the band, which a converter's anti-alias filter may own.
constexpr double kFitTop = 0.5;

double rms(std::span<const double> samples) {
  double sum = 0;
  for (const double s : samples) sum += s * s;
  return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(samples.size(), 1)));
}

ExcessPhase fitChannel(const SweepDesign& design, const SweepDeconvolution& d,
                       std::span<const std::complex<double>> response, int64_t peak, bool clock) {
  ExcessPhaseInput in;
  in.response = response;
  in.size = d.size();
  in.sampleRate = design.sampleRate;
  in.peak = peak;
  in.flatLowHz = d.flatLowHz();
  // The clock is fitted where the minimum phase is surest; the delay, with the clock known, over
  // the whole band and with the magnitude the sweep found above it.
  in.flatHighHz = clock ? std::min(d.flatHighHz(), design.bandHigh) : d.flatHighHz();
  in.bandHighHz = design.bandHigh;
  in.fitLowHz = design.bandLow;
  in.fitHighHz = clock ? design.bandHigh * kFitTop : design.bandHigh;
  in.rateSeconds = clock ? design.rateSeconds : 0;
  in.startHz = design.startHz;
  return fitExcessPhase(in);
}

// Deconvolves with the clock offset found from the recording itself, refined over a few passes
// (each pass's sweep is drawn at the offset found so far, so what remains is smaller each time).
// The offset, and the delay fitted after the last pass.
ExcessPhase runWithClock(const SweepDesign& design, SweepDeconvolution& d) {
  ExcessPhase found;
  for (int pass = 0; pass < kClockPasses; ++pass) {
    d.run(found.clockOffset);
    if (pass + 1 == kClockPasses) break;
    const ExcessPhase step = fitChannel(design, d, d.linear(), d.peak(), true);
    found.clockOffset =
        std::clamp(found.clockOffset + step.clockOffset, -kLargestClockOffset, kLargestClockOffset);
  }
  found.delaySeconds = fitChannel(design, d, d.linear(), d.peak(), false).delaySeconds;
  return found;
}

// Reads a response held on the bins of a transform at one frequency, or averaged over a band
// of frequencies, with a delay taken out.
struct BinReader {
  std::span<const std::complex<double>> bins;
  std::size_t size = 0;
  double sampleRate = 0;
  double delaySamples = 0;

  std::complex<double> turned(std::size_t k) const {
    const double turn = kTwoPi * static_cast<double>(k) * delaySamples / static_cast<double>(size);
    return bins[k] * std::polar(1.0, turn);
  }
  double place(double hz) const { return hz * static_cast<double>(size) / sampleRate; }

  // The complex mean and the mean power over low..high (one interpolated value for a band
  // narrower than a bin).
  std::pair<std::complex<double>, double> over(double lowHz, double highHz) const {
    const double low = place(lowHz), high = place(highHz);
    const auto first = static_cast<std::size_t>(std::ceil(low));
    const auto last = std::min(static_cast<std::size_t>(std::floor(high)), bins.size() - 1);
    if (last < first + 1) {
      const double centre = place(std::sqrt(lowHz * highHz));
      const auto k = std::min(static_cast<std::size_t>(centre), bins.size() - 2);
      const double frac = centre - static_cast<double>(k);
      const auto value = turned(k) * (1 - frac) + turned(k + 1) * frac;
      const double power = std::norm(bins[k]) * (1 - frac) + std::norm(bins[k + 1]) * frac;
      return {value, power};
    }
    std::complex<double> sum = 0;
    double power = 0;
    for (std::size_t k = first; k <= last; ++k) {
      sum += turned(k);
      power += std::norm(bins[k]);
    }
    const auto count = static_cast<double>(last - first + 1);
    return {sum / count, power / count};
  }
};

double decibels(double power) {
  return 10 * std::log10(std::max(power, 1e-300));
}

std::vector<double> rowFrequencies(const SweepDesign& design, int perOctave) {
  std::vector<double> hz;
  for (int i = 0;; ++i) {
    const double f = design.bandLow * std::exp2(static_cast<double>(i) / perOctave);
    if (f > design.bandHigh * (1 + 1e-9)) break;
    hz.push_back(f);
  }
  return hz;
}

}  // namespace

std::optional<ResponseTable> analyseResponse(const SweepDesign& design,
                                             std::span<const double> measured,
                                             std::span<const double> reference,
                                             const ResponseSettings& settings, std::string& error) {
  // The sweep and half the silence after it: a recording cut a little short (or a clock a
  // few ppm slow) still holds the device's whole answer.
  const auto needed = static_cast<std::size_t>(design.sweepFrames + design.tailFrames / 2);
  if (measured.size() < needed) {
    char text[160];
    std::snprintf(text, sizeof text, "the recording (%.3f s) is shorter than the stimulus (%.3f s)",
                  static_cast<double>(measured.size()) / design.sampleRate,
                  static_cast<double>(needed) / design.sampleRate);
    error = text;
    return std::nullopt;
  }
  if (rms(measured) < kSilentRms) {
    error = reference.empty() ? "the recording is silent" : "the measured channel is silent";
    return std::nullopt;
  }
  if (!reference.empty() && rms(reference) < kSilentRms) {
    error = "the reference channel is silent";
    return std::nullopt;
  }

  SweepDeconvolution device(design, measured);
  ResponseTable table;
  double clock = 0, delay = 0;
  std::vector<std::complex<double>> ratio;
  std::span<const std::complex<double>> response;
  if (reference.empty()) {
    const ExcessPhase found = runWithClock(design, device);
    clock = found.clockOffset;
    delay = found.delaySeconds;
    response = device.linear();
  } else {
    SweepDeconvolution wire(design, reference);
    clock = runWithClock(design, wire).clockOffset;
    device.run(clock);
    ratio.resize(device.linear().size());
    for (std::size_t k = 0; k < ratio.size(); ++k) {
      const auto r = wire.linear()[k];
      ratio[k] = std::norm(r) > 0 ? device.linear()[k] / r : 0.0;
    }
    response = ratio;
    delay = fitChannel(design, device, ratio, device.peak() - wire.peak(), false).delaySeconds;
  }
  if (device.peakProminence() < kLeastProminence || std::abs(clock) >= kLargestClockOffset) {
    error = "the recording does not hold the stimulus's sweep";
    return std::nullopt;
  }
  table.clockOffsetPpm = clock * 1e6;
  table.latencySeconds = delay / (1 + clock);

  const BinReader linear{response, device.size(), design.sampleRate, delay * design.sampleRate};
  const BinReader own{device.linear(), device.size(), design.sampleRate, 0};
  const double halfBand =
      settings.smoothingFraction > 0 ? std::exp2(0.5 / settings.smoothingFraction) : 1;
  for (const double hz : rowFrequencies(design, settings.pointsPerOctave)) {
    // The response drawn at the recording's clock is the device's at (1 + clock) times.
    const double at = hz / (1 + clock);
    const auto [value, power] = linear.over(at / halfBand, at * halfBand);
    ResponseRow row;
    row.frequencyHz = hz;
    row.magnitudeDb = decibels(power);
    row.phaseDeg = std::arg(value) * 180 / std::numbers::pi;
    const double fundamental = own.over(at / halfBand, at * halfBand).second;
    double harmonics = 0;
    for (int k = 2; k <= SweepDeconvolution::kLastHarmonic; ++k) {
      double& dbc = row.harmonicDbc[static_cast<std::size_t>(k - 2)];
      if (k * hz > design.bandHigh * (1 + 1e-9)) {
        dbc = kNaN;
        continue;
      }
      const BinReader h{device.harmonic(k), device.harmonicSize(), design.sampleRate, 0};
      const double top = std::min(k * at * halfBand, design.bandHigh);
      const double p = h.over(k * at / halfBand, top).second;
      harmonics += p;
      dbc = decibels(p) - decibels(fundamental);
    }
    row.thdDb = std::isnan(row.harmonicDbc[0]) ? kNaN : decibels(harmonics) - decibels(fundamental);
    table.rows.push_back(row);
  }
  return table;
}
