// The frequency response's goals against what it reads, for the README's table: a 6 s sweep of
// 20 Hz - 20 kHz at -6 dBFS through the filter chain (40 Hz high-pass, +6 dB peak at 1 kHz,
// 12 kHz low-pass) and a delay, with and without a recording clock running fast (the recording
// resampled through libsoxr), and through a polynomial with H2 at -60 dBc and H3 at -70 dBc.

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "response/response_analysis.h"
#include "support/response_device.h"

namespace {

using namespace response_device;

struct Errors {
  double db = 0, deg = 0, ppm = 0, latencySamples = 0;
};

SweepDesign designAt(double rate) {
  std::string error;
  return *makeSweepDesign(20, 20000, 6, -6, rate, error);
}

std::vector<double> sweepOf(const SweepDesign& d) {
  std::vector<double> x(static_cast<std::size_t>(d.totalFrames()));
  fillSweep(d, x);
  return x;
}

Errors throughChain(double rate, std::size_t delay, double ppm, double topHz) {
  const SweepDesign d = designAt(rate);
  const auto filters = chain(rate);
  auto y = through(filters, sweepOf(d), delay);
  y.resize(y.size() + 4000);
  if (ppm != 0) y = fastClock(y, ppm * 1e-6);
  std::string error;
  const auto table = analyseResponse(d, y, {}, ResponseSettings{}, error);
  Errors e;
  if (!table) return {1e9, 1e9, 1e9, 1e9};
  e.ppm = std::abs(table->clockOffsetPpm - ppm);
  e.latencySamples = std::abs(table->latencySeconds * rate - static_cast<double>(delay));
  for (const auto& row : table->rows) {
    if (row.frequencyHz > topHz) break;
    const auto h = chainAt(filters, row.frequencyHz, rate);
    e.db = std::max(e.db, std::abs(row.magnitudeDb - 20 * std::log10(std::abs(h))));
    e.deg = std::max(e.deg, std::abs(std::remainder(
                                row.phaseDeg - std::arg(h) * 180 / std::numbers::pi, 360.0)));
  }
  return e;
}

// The worst H2 and H3 errors, where the harmonic lies in the band and below a fifth of the
// rate (above it the polynomial's folded third harmonic falls on the second).
std::pair<double, double> throughPolynomial(double rate) {
  const SweepDesign d = designAt(rate);
  const double a = d.amplitude();
  auto y = polynomial(sweepOf(d), 2e-3 / a, 4 * std::pow(10, -70.0 / 20) / (a * a));
  y.resize(y.size() + 4000);
  std::string error;
  const auto table = analyseResponse(d, y, {}, ResponseSettings{}, error);
  double h2 = 0, h3 = 0;
  for (const auto& row : table->rows) {
    if (row.frequencyHz > 0.18 * rate) break;
    if (!std::isnan(row.harmonicDbc[0])) h2 = std::max(h2, std::abs(row.harmonicDbc[0] + 60));
    if (!std::isnan(row.harmonicDbc[1])) h3 = std::max(h3, std::abs(row.harmonicDbc[1] + 70));
  }
  return {h2, h3};
}

}  // namespace

int main() {
  std::printf("| case | goal | measured |\n|---|---|---|\n");
  for (const double rate : {44100.0, 48000.0}) {
    const Errors e = throughChain(rate, 317, 0, 20000);
    std::printf(
        "| chain + 317 samples, %.1f kHz, 20 Hz-20 kHz | ±0.05 dB, ±0.5° | %.4f dB, "
        "%.3f°, latency off by %.4f samples |\n",
        rate / 1000, e.db, e.deg, e.latencySamples);
  }
  for (const double rate : {44100.0, 48000.0}) {
    for (const double ppm : {-40.0, 25.0, 60.0}) {
      const Errors e = throughChain(rate, 300, ppm, 16000);
      std::printf(
          "| chain + clock %+g ppm, %.1f kHz, to 16 kHz | ±0.5 ppm, ±0.05 dB, ±2° | "
          "%.3f ppm, %.4f dB, %.3f° |\n",
          ppm, rate / 1000, e.ppm, e.db, e.deg);
    }
  }
  for (const double rate : {44100.0, 48000.0}) {
    const auto [h2, h3] = throughPolynomial(rate);
    std::printf(
        "| polynomial H2 -60 dBc, H3 -70 dBc, %.1f kHz | ±1 dB | H2 %.3f dB, H3 %.3f dB |\n",
        rate / 1000, h2, h3);
  }
  return 0;
}
