// The wow-and-flutter and weighted-noise meters' goals against what they read on synthesised
// signals, as Markdown tables for the README: test tones whose speed follows a known law, and
// noise whose spectrum is known exactly (white, and white through a one-pole filter).

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "core/frame_ring.h"
#include "meters/flutter_meter.h"
#include "meters/flutter_test_tone.h"
#include "meters/flutter_weighting.h"
#include "meters/noise_meter.h"
#include "meters/weighting_468.h"
#include "voltmeter/a_weighting.h"

namespace {

template <typename Meter>
void feed(Meter& meter, const std::vector<float>& frames, double rate) {
  FrameRing ring(static_cast<std::size_t>(11 * rate));
  ring.setSampleRate(static_cast<uint32_t>(rate));
  for (std::size_t at = 0; at < frames.size(); at += 4096) {
    const std::size_t count = std::min<std::size_t>(4096, frames.size() - at);
    ring.push(std::span<const float>(frames.data() + at, count));
    meter.update(ring);
  }
}

FlutterReading flutterOf(const FmTone& tone) {
  auto meter = std::make_unique<FlutterMeter>();
  meter->setToneHertz(tone.hertz);
  feed(*meter, tone.frames(), tone.rate);
  return meter->read();
}

void flutterTable() {
  std::printf(
      "| test tone | speed variation | goal: weighted peak | measured | goal: unweighted "
      "peak | measured |\n|---|---|---|---|---|---|\n");
  // Rates between the test suite's, 16-bit and 24-bit-like (float) tones.
  const double rates[] = {0.5, 0.8, 1.6, 2.5, 4, 5, 8, 12.5, 25, 50, 80, 160, 200};
  for (const double rate : rates) {
    const FmTone tone{.depth = 0.001, .modulationHertz = rate, .sixteenBits = rate < 3};
    const FlutterReading r = flutterOf(tone);
    const double gainDb = flutterWeightingDb(rate);
    const double expected = 0.1 * std::pow(10, gainDb / 20);
    const bool reference = rate == 4;
    char goal[96];
    if (reference) {
      std::snprintf(goal, sizeof goal, "0.100 %% +-2 %%");
    } else {
      double tolerance = 2;
      for (const auto& p : kFlutterWeightingTable) {
        if (std::abs(p.hertz - rate) < 1e-9) tolerance = p.toleranceDb;
      }
      std::snprintf(goal, sizeof goal, "%.4f %% (%+.1f dB) +-%.0f dB", expected, gainDb, tolerance);
    }
    std::printf(
        "| 3150 Hz, %s | +-0.100 %% at %g Hz | %s | %.4f %% (%+.2f %%) | 0.100 %% +-2 %% | "
        "%.4f %% (%+.2f %%) |\n",
        tone.sixteenBits ? "16-bit" : "float", rate, goal, r.weightedPeakPercent,
        100 * (r.weightedPeakPercent / expected - 1), r.unweightedPeakPercent,
        100 * (r.unweightedPeakPercent / 0.1 - 1));
  }
  const FlutterReading floor = flutterOf(FmTone{.amplitude = 0.9, .sixteenBits = true});
  std::printf("| 3150 Hz, 16-bit, -0.9 dBFS | none | below 0.001 %% | %.6f %% | - | %.6f %% |\n",
              floor.weightedPeakPercent, floor.unweightedPeakPercent);
  const FlutterReading fast = flutterOf(FmTone{.speedError = 0.015, .sixteenBits = true});
  std::printf(
      "\n| test tone | goal: speed error | measured | mean frequency |\n|---|---|---|---|\n");
  std::printf("| 3150 Hz +1.5 %%, 16-bit | +1.50 %% | %+.4f %% | %.4f Hz |\n",
              fast.speedErrorPercent, fast.meanHertz);
  const FlutterReading slow = flutterOf(FmTone{.hertz = 3000, .speedError = -0.032});
  std::printf("| 3000 Hz -3.2 %%, float | -3.20 %% | %+.4f %% | %.4f Hz |\n",
              slow.speedErrorPercent, slow.meanHertz);
}

double integral(const std::function<double(double)>& f, double a, double b) {
  const int steps = 2 * static_cast<int>(std::ceil((b - a) / 0.5));
  const double h = (b - a) / steps;
  double sum = f(a) + f(b);
  for (int i = 1; i < steps; ++i) sum += (i % 2 == 1 ? 4 : 2) * f(a + i * h);
  return sum * h / 3;
}

void noiseTable() {
  std::printf(
      "\n| noise | weighting | exact | measured | difference (goal +-0.1 dB) |\n"
      "|---|---|---|---|---|\n");
  struct Case {
    const char* name;
    double rate, sigma, pole;
  };
  const Case cases[] = {
      {"white, 48 kHz, -37 dBFS", 48000, 0.01, 0},
      {"one-pole low-pass 0.95, 44.1 kHz", 44100, 0.0005, 0.95},
      {"one-pole high-pass -0.7, 96 kHz", 96000, 0.02, -0.7},
  };
  for (const Case& c : cases) {
    std::mt19937 random(29);
    std::normal_distribution<double> gauss(0, c.sigma);
    std::vector<float> frames(static_cast<std::size_t>(10 * c.rate));
    double y = 0;
    for (float& s : frames) {
      y = gauss(random) + c.pole * y;
      s = static_cast<float>(y);
    }
    auto meter = std::make_unique<NoiseMeter>();
    feed(*meter, frames, c.rate);
    const NoiseReading r = meter->read();
    const auto density = [&](double f) {
      const double w = 2 * std::numbers::pi * f / c.rate;
      return 2 * c.sigma * c.sigma / c.rate / (1 - 2 * c.pole * std::cos(w) + c.pole * c.pole);
    };
    const std::function<double(double)> gains[] = {[](double) { return 1.0; }, aWeightingPowerGain,
                                                   itu468PowerGain};
    const char* names[] = {"unweighted 20 Hz - 20 kHz", "A", "ITU-R 468"};
    for (int w = 0; w < kNoiseWeightings; ++w) {
      const double from = w == 0 ? 20 : 0;
      const double exact =
          10 * std::log10(
                   integral([&](double f) { return density(f) * gains[w](f); }, from, 20000) / 0.5);
      const double measured = r.dbfs[static_cast<std::size_t>(w)];
      std::printf("| %s | %s | %.3f dBFS | %.3f dBFS | %+.3f dB |\n", c.name, names[w], exact,
                  measured, measured - exact);
    }
  }
}

}  // namespace

int main() {
  flutterTable();
  noiseTable();
  return 0;
}
