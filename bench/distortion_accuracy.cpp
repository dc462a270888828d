// The distortion meter's goals against what it reads on synthesised tones (16-bit, 24-bit and
// float frames at their own rate, low fundamentals, noise), as a Markdown table for the README.
// "Truth" is a least-squares fit of the fundamental and its harmonics to the same frames.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "voltmeter/distortion_analyzer.h"
#include "voltmeter/distortion_tone.h"
#include "voltmeter/tone_fit.h"

namespace {

using distortion_tone::Harmonic;
using distortion_tone::Signal;
using distortion_tone::tone;

std::string figure(std::optional<double> value, const char* format) {
  if (!value) return "----";
  char text[64];
  std::snprintf(text, sizeof text, format, *value);
  return text;
}

// THD in dB of the fit: harmonics 2..10 up to 20 kHz.
double fittedThdDb(const std::vector<float>& frames, const Signal& s) {
  const tone_fit::Fit f = tone_fit::fit(frames, s.hertz, s.rate, kLastHarmonic);
  double harmonics = 0;
  for (int h = kFirstHarmonic; h <= kLastHarmonic && h * s.hertz <= std::min(20000.0, s.rate / 2);
       ++h) {
    harmonics +=
        f.amplitude[static_cast<std::size_t>(h)] * f.amplitude[static_cast<std::size_t>(h)];
  }
  return 10 * std::log10(harmonics / (f.amplitude[1] * f.amplitude[1]));
}

struct Row {
  const char* signal;
  const char* goal;
  Signal input;
  char figure;  // 't': THD dB against the fit, 'n': THD+N dB, 'b': THD or its bound, 'f': Hz, V
};

void printRow(DistortionAnalyzer& analyzer, const Row& row) {
  const std::vector<float> frames = distortion_tone::synthesiseFrames(row.input);
  const DistortionReading& r = analyzer.analyse(frames, row.input.rate);
  std::string measured;
  if (!r.valid) {
    measured = "no reading (----)";
  } else if (row.figure == 't') {
    measured = "THD " + figure(ratioDb(r.thd), "%.2f dB") + " (fit " +
               figure(fittedThdDb(frames, row.input), "%.2f dB") + ")";
  } else if (row.figure == 'n') {
    measured = "THD+N " + figure(ratioDb(r.thdn), "%.2f dB") + ", THD " +
               (r.thd ? figure(ratioDb(r.thd), "%.2f dB")
                      : "< " + figure(ratioDb(r.thdUpperBound), "%.2f dB"));
  } else if (row.figure == 'b') {
    measured = r.thd ? "THD " + figure(ratioDb(r.thd), "%.2f dB")
                     : "THD < " + figure(ratioDb(r.thdUpperBound), "%.2f dB");
    measured += ", THD+N " + figure(ratioDb(r.thdn), "%.2f dB");
  } else {
    const double rms = row.input.amplitude / std::sqrt(2.0);
    measured = figure(r.fundamentalHz, "%.4f Hz") + ", level " +
               figure(100 * (r.fundamentalRms / rms - 1), "%+.3f %%") + ", THD " +
               figure(ratioDb(r.thd), "%.2f dB") + " (fit " +
               figure(fittedThdDb(frames, row.input), "%.2f dB") + ")";
  }
  std::printf("| %s | %s | %s |\n", row.signal, row.goal, measured.c_str());
}

// THD of a 60 dB SNR tone over ten consecutive cycles: its spread.
void printSteadiness(DistortionAnalyzer& analyzer, double hertz) {
  const Signal s = tone(hertz, 16, 44100, -6, {{{2, -50}, {3, -55}}}, 441000 + 10 * 4096, 60);
  const std::vector<float> frames = distortion_tone::synthesiseFrames(s);
  double lowest = 0;
  double highest = -400;
  for (int cycle = 0; cycle < 10; ++cycle) {
    const auto newest = std::span(frames).first(441000 + static_cast<std::size_t>(cycle) * 4096);
    const auto thd = ratioDb(analyzer.analyse(newest, s.rate).thd);
    if (!thd) continue;
    lowest = std::min(lowest, *thd);
    highest = std::max(highest, *thd);
  }
  std::printf("| %.0f Hz, 16 bits, 60 dB SNR, ten cycles | THD spread <= 0.5 dB | %.3f dB |\n",
              hertz, highest - lowest);
}

// THD of tones whose one harmonic lies `overNoiseDb` above the noise in the bandwidth of a
// 4096-frame analysis (its window's noise bandwidth), 40 dB SNR, over fundamentals, orders and
// seeds: the lowest and highest error from the recipe, and how many gave no THD (a bound).
void printNoiseLimited(DistortionAnalyzer& analyzer, double overNoiseDb, int frames,
                       const char* stretch) {
  constexpr double kSnrDb = 40;
  const double bandwidthDb = 10 * std::log10(2 * analyzer.enbwBins() / 4096);
  const double dbc = -kSnrDb + bandwidthDb + overNoiseDb;
  double lowest = 1e9;
  double highest = -1e9;
  int bounds = 0;
  int boundsBelowTruth = 0;
  int count = 0;
  for (const double hertz : {997.0, 1234.5, 3001.7}) {
    for (const int order : {2, 3}) {
      for (unsigned seed = 1; seed <= 20; ++seed) {
        Signal s = tone(hertz, 16, 44100, -6, {{{order, dbc}}}, frames, kSnrDb);
        s.seed = seed;
        const DistortionReading& r = analyzer.analyse(distortion_tone::synthesiseFrames(s), s.rate);
        const auto thd = ratioDb(r.thd);
        ++count;
        if (!thd) {
          ++bounds;
          const auto bound = ratioDb(r.thdUpperBound);
          if (!bound || *bound < dbc) ++boundsBelowTruth;
          continue;
        }
        lowest = std::min(lowest, *thd - dbc);
        highest = std::max(highest, *thd - dbc);
      }
    }
  }
  std::printf(
      "| 2nd or 3rd %.0f dB above the noise (THD %.1f dB), 40 dB SNR, %s, %d tones | THD within 1 "
      "dB | %+.2f .. %+.2f dB, %d bounds (%d below the truth) |\n",
      overNoiseDb, dbc, stretch, count, lowest, highest, bounds, boundsBelowTruth);
}

// How often a bound on THD lies below the truth: tones whose one harmonic lies from 10 dB under
// to 5 dB over the noise in a buffer's analysis bandwidth, over fundamentals, orders and seeds.
void printBoundCoverage(DistortionAnalyzer& analyzer) {
  constexpr double kSnrDb = 40;
  const double bandwidthDb = 10 * std::log10(2 * analyzer.enbwBins() / 4096);
  int bounds = 0;
  int below = 0;
  int count = 0;
  for (const double overNoiseDb : {-10.0, -5.0, 0.0, 5.0}) {
    const double dbc = -kSnrDb + bandwidthDb + overNoiseDb;
    for (const double hertz : {997.0, 1234.5, 3001.7, 7003.3}) {
      for (const int order : {2, 3}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
          Signal s = tone(hertz, 16, 44100, -6, {{{order, dbc}}}, 4096, kSnrDb);
          s.seed = seed;
          const DistortionReading& r =
              analyzer.analyse(distortion_tone::synthesiseFrames(s), s.rate);
          ++count;
          if (r.thd) continue;
          ++bounds;
          const auto bound = ratioDb(r.thdUpperBound);
          if (!bound || *bound < dbc) ++below;
        }
      }
    }
  }
  std::printf(
      "| 2nd or 3rd 10 dB under to 5 dB over the noise, 40 dB SNR, one buffer, %d tones | every "
      "bound holds the truth | %d bounds, %d below the truth |\n",
      count, bounds, below);
}

}  // namespace

int main() {
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  const Row rows[] = {
      {"1 kHz at half scale + 2nd at -40 dBc, 16 bits", "THD -40 dB +- 0.1 dB",
       tone(1000, 16, 44100, -6, {{{2, -40}}}, 4096), 't'},
      {"the same with the harmonic at -80 dBc", "THD -80 dB +- 1 dB",
       tone(1000, 16, 44100, -6, {{{2, -80}}}, 4096), 't'},
      {"1 kHz + white noise at 60 dB SNR, 16 bits", "THD+N -60 dB +- 0.5 dB",
       tone(1000, 16, 44100, -6, {}, 4096, 60), 'n'},
      {"a clean 16-bit 1 kHz sine at half scale", "THD+N below -90 dB",
       tone(1000, 16, 44100, -6, {}, 4096), 'n'},
      {"a clean 24-bit 997 Hz sine at -1 dBFS", "THD+N <= -125 dB",
       tone(997, 24, 44100, -1, {}, 4096), 'n'},
      {"24 bits, 1 kHz at -1 dBFS + 2nd at -100 dBc", "THD -100 dB +- 1 dB",
       tone(1000, 24, 44100, -1, {{{2, -100}}}, 4096), 't'},
      {"24 bits, 1 kHz at -60 dBFS + 2nd at -60 dBc", "THD within 1 dB of the fit",
       tone(1000, 24, 44100, -60, {{{2, -60}}}, 4096), 't'},
      {"24 bits at 96 kHz, 1 kHz + 2nd -80, 3rd -90 dBc", "THD within 0.3 dB of the fit",
       tone(1000, 24, 96000, -3, {{{2, -80}, {3, -90}}}, 96000), 't'},
      {"16 bits, 150 Hz + 2nd -40, 3rd -38.5, 5th -45 dBc", "0.01 Hz, 0.1 %, THD 0.3 dB",
       tone(150, 16, 44100, -6, {{{2, -40}, {3, -38.5}, {5, -45}}}, 441000), 'f'},
      {"16 bits, 100 Hz, the same harmonics", "0.01 Hz, 0.1 %, THD 0.3 dB",
       tone(100, 16, 44100, -6, {{{2, -40}, {3, -38.5}, {5, -45}}}, 441000), 'f'},
      {"16 bits, 50 Hz, the same harmonics", "0.01 Hz, 0.1 %, THD 0.3 dB",
       tone(50, 16, 44100, -6, {{{2, -40}, {3, -38.5}, {5, -45}}}, 441000), 'f'},
      {"16 bits, 30 Hz, the same harmonics", "0.01 Hz, 0.1 %, THD 0.3 dB",
       tone(30, 16, 44100, -6, {{{2, -40}, {3, -38.5}, {5, -45}}}, 441000), 'f'},
      {"16 bits, 20 Hz, the same harmonics", "0.01 Hz, 0.1 %, THD 0.3 dB",
       tone(20, 16, 44100, -6, {{{2, -40}, {3, -38.5}, {5, -45}}}, 441000), 'f'},
      {"1 kHz at 40 dB SNR + 2nd -82, 3rd -85 dBc", "THD a bound above -80.2 dB",
       tone(1000, 16, 44100, -6, {{{2, -82}, {3, -85}}}, 4096, 40), 'b'},
      {"1 kHz at 40 dB SNR + 2nd at -50 dBc", "THD -50 dB +- 1 dB",
       tone(1000, 16, 44100, -6, {{{2, -50}}}, 4096, 40), 'b'},
      {"10 kHz + 2nd at -40 dBc on 20 kHz", "THD and THD+N -40 dB",
       tone(10000, 16, 44100, -6, {{{2, -40}}}, 4096), 'b'},
      {"silence", "no reading", tone(1000, 16, 44100, -400, {}, 4096), 'n'},
  };
  std::printf("| signal | goal | measured |\n|---|---|---|\n");
  for (const Row& row : rows) printRow(*analyzer, row);
  printSteadiness(*analyzer, 20);
  for (const double overNoiseDb : {10.0, 15.0}) {
    printNoiseLimited(*analyzer, overNoiseDb, 4096, "one buffer");
    printNoiseLimited(*analyzer, overNoiseDb, 3 * 44100, "3 s held");
  }
  printBoundCoverage(*analyzer);
  return 0;
}
