// Accuracy of the high-resolution frequency on synthesised 16-bit tones, against the goals the
// instrument is built to and the Cramer-Rao bound. Prints one Markdown table row per goal:
//   high_resolution_accuracy > table.md
// Each tone is fed in captured buffers of 4096 frames with a reading after each, as the
// instrument does; the error is that of the reading after the gate has filled.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/frame_ring.h"
#include "counter/high_resolution_frequency.h"
#include "support/buffered_high_resolution_counter.h"
#include "support/synthetic_tone.h"

namespace {

using Counter = BufferedHighResolutionCounter;
constexpr int kCycleFrames = Counter::kCycleFrames;

// Standard deviation (Hz) of an unbiased frequency estimate of a real tone of unknown amplitude
// and phase in white noise: N samples at `rate`, SNR = A^2 / (2 sigma^2).
double cramerRaoHertz(double rate, double seconds, double snrDb) {
  const double n = std::floor(rate * seconds);
  const double snr = std::pow(10.0, snrDb / 10);
  return rate / (2 * std::numbers::pi) * std::sqrt(12.0 / (snr * n * (n * n - 1)));
}

struct Worst {
  double error = 0;  // Hz
  int missing = 0;
  int runs = 0;
};

// The largest error over tones x seeds (x offsets) under one set of conditions.
Worst worstError(const std::vector<double>& tones, double rate, double gate, double snrDb,
                 double harmonicDbc, const std::vector<double>& offsets, int seeds) {
  Worst worst;
  for (const double hertz : tones) {
    for (const double offset : offsets) {
      for (int seed = 1; seed <= seeds; ++seed) {
        ToneSource source({.hertz = hertz,
                           .sampleRate = rate,
                           .snrDb = snrDb,
                           .harmonicDbc = harmonicDbc,
                           .offset = offset * 32768,
                           .phase = 0.37 * seed,
                           .seed = static_cast<unsigned>(seed * 7919 + hertz)});
        Counter counter(static_cast<uint32_t>(rate), gate);
        const HighResolutionReading r = counter.run(source, gate + 0.25);
        ++worst.runs;
        if (!r.present) {
          ++worst.missing;
          continue;
        }
        worst.error = std::max(worst.error, std::abs(r.hertz - hertz));
      }
    }
  }
  return worst;
}

std::string mhz(double hertz) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4g mHz", hertz * 1000);
  return text;
}

void row(const std::string& condition, const std::string& goal, const Worst& w,
         const std::string& bound) {
  std::string measured = "max " + mhz(w.error);
  if (w.missing > 0) {
    measured += " (" + std::to_string(w.missing) + " of " + std::to_string(w.runs) + " no reading)";
  } else {
    measured += " (" + std::to_string(w.runs) + " tones)";
  }
  std::printf("| %s | %s | %s | %s |\n", condition.c_str(), goal.c_str(), measured.c_str(),
              bound.c_str());
}

void crbRow(double rate, const char* condition) {
  constexpr int kTrials = 100;
  double sumSquares = 0;
  int read = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    ToneSource source({.hertz = 1000,
                       .sampleRate = rate,
                       .snrDb = 40,
                       .phase = 0.0628 * trial,
                       .seed = static_cast<unsigned>(1000 + trial)});
    Counter counter(static_cast<uint32_t>(rate), 1);
    const HighResolutionReading r = counter.run(source, 1.25);
    if (!r.present) continue;
    ++read;
    sumSquares += (r.hertz - 1000) * (r.hertz - 1000);
  }
  const double rms = std::sqrt(sumSquares / std::max(read, 1));
  const double bound = cramerRaoHertz(rate, 1, 40);
  char text[160];
  std::snprintf(text, sizeof text, "RMS %s over %d trials = %.2f x bound", mhz(rms).c_str(), read,
                rms / bound);
  std::printf("| %s | RMS <= 1.5 x bound | %s | %s |\n", condition, text, mhz(bound).c_str());
}

void noToneRow() {
  struct Case {
    const char* name;
    SyntheticTone signal;
  };
  const Case cases[] = {
      {"noise", {.amplitude = 0, .noise = 5000}},
      {"1000 + 1500 Hz", {.hertz = 1000, .amplitude = 8000, .secondHertz = 1500}},
      {"1000 + 1003 Hz", {.hertz = 1000, .amplitude = 8000, .secondHertz = 1003}},
      {"silence", {.amplitude = 0}},
  };
  std::string measured;
  for (const Case& c : cases) {
    for (const double gate : {0.1, 1.0, 10.0}) {
      ToneSource source(c.signal);
      Counter counter(44100, gate);
      std::vector<HighResolutionReading> all;
      counter.run(source, gate + 2, &all);
      const auto shown = std::count_if(all.begin(), all.end(), [](auto& r) { return r.present; });
      if (gate == 0.1) measured += std::string(measured.empty() ? "" : "; ") + c.name + ": ";
      measured +=
          std::to_string(shown) + "/" + std::to_string(all.size()) + (gate < 10 ? ", " : "");
    }
  }
  std::printf(
      "| noise only; two tones of equal strength; silence (gates 0.1, 1, 10 s) | no "
      "reading | readings shown: %s | |\n",
      measured.c_str());
}

void stepRow() {
  const double gate = 1;
  Counter counter(44100, gate);
  ToneSource before({.hertz = 1000, .snrDb = 40});
  counter.run(before, 2);
  ToneSource after({.hertz = 1100, .snrDb = 40, .phase = 1});
  std::vector<HighResolutionReading> all;
  counter.run(after, 2 * gate + 0.5, &all);
  const double cycle = kCycleFrames / 44100.0;
  int stale = 0;
  double settled = -1;
  for (size_t i = 0; i < all.size(); ++i) {
    const bool right =
        all[i].present && std::abs(all[i].hertz - 1100) <= 1e-3 && all[i].significantDigits == 8;
    if (all[i].present && std::abs(all[i].hertz - 1100) > 0.05 && i >= 1) ++stale;
    if (right && settled < 0) settled = (i + 1) * cycle;
    if (!right) settled = -1;
  }
  std::printf(
      "| a step 1000 -> 1100 Hz, 1 s gate, 40 dB | full reading within gate + cycle "
      "(%.3f s), no stale value | full 8-digit reading within 1 mHz after %.3f s; %d "
      "readings off by > 50 mHz after the first cycle | |\n",
      gate + cycle, settled, stale);
}

// Every reading of a signal class against the tone's mean frequency over the reading's own span:
// the worst error, RMS(error / u) and the share of readings within 3 u.
struct Calibration {
  int readings = 0;
  int runs = 0;
  double worst = 0;
  double sumSquares = 0;  // of error / u
  int within = 0;         // readings within 3 u
};

void calibrate(Calibration& c, const SyntheticTone& tone, double gate, double seconds) {
  ToneSource source(tone);
  Counter counter(static_cast<uint32_t>(tone.sampleRate), gate);
  std::vector<HighResolutionReading> all;
  counter.run(source, seconds, &all);
  ++c.runs;
  for (const HighResolutionReading& r : all) {
    if (!r.present) continue;
    const double end = static_cast<double>(r.endFrame);
    const double truth = tone.meanHertz(end - r.spanSeconds * tone.sampleRate, end);
    const double error = r.hertz - truth;
    ++c.readings;
    c.worst = std::max(c.worst, std::abs(error));
    c.sumSquares += (error / r.uncertaintyHertz) * (error / r.uncertaintyHertz);
    if (std::abs(error) <= 3 * r.uncertaintyHertz) ++c.within;
  }
}

void calibrationRow(const char* name, const SyntheticTone& base, const std::vector<double>& tones,
                    int seeds) {
  Calibration c;
  for (const double gate : {0.1, 1.0}) {
    for (const double hertz : tones) {
      for (int seed = 1; seed <= seeds; ++seed) {
        SyntheticTone tone = base;
        tone.hertz = hertz;
        tone.phase = 0.77 * seed;
        tone.seed = static_cast<unsigned>(seed * 104729 + hertz * 7);
        if (base.silentFrames > 0) tone.silentFrames = base.silentFrames * seed / seeds;
        calibrate(c, tone, gate, gate + 1.5);
      }
    }
  }
  const double rms = std::sqrt(c.sumSquares / std::max(c.readings, 1));
  std::printf("| %s | %d of %d runs | %s | %.2f | %.1f %% |\n", name, c.readings, c.runs,
              mhz(c.worst).c_str(), rms, 100.0 * c.within / std::max(c.readings, 1));
}

// Low tones from any start: clean 16-bit tones of 10 - 400 Hz at the 10 s gate, at several start
// phases, on a DC offset of 0.2 of full scale and 0.9 s late; the largest error.
void lowToneRow() {
  double worst = 0;
  int missing = 0;
  int runs = 0;
  for (const double hertz : {10.0, 13.0, 17.3, 23.9, 29.0, 36.0, 101.3, 257.1, 399.9}) {
    for (int start = 0; start < 4; ++start) {
      const SyntheticTone tone{.hertz = hertz,
                               .snrDb = 400,
                               .offset = start == 2 ? 0.2 * 32768 : 0,
                               .phase = 0.9 * start,
                               .silentFrames = start == 3 ? 39690 : 0};
      ToneSource source(tone);
      Counter counter(44100, 10);
      const HighResolutionReading r = counter.run(source, 10.3 + (start == 3 ? 0.9 : 0));
      ++runs;
      if (!r.present) {
        ++missing;
        continue;
      }
      worst = std::max(worst, std::abs(r.hertz - hertz));
    }
  }
  std::printf(
      "| clean 16-bit tones 10 - 400 Hz, 10 s gate, any start phase, DC offset 0.2, 0.9 s late "
      "| no bias | max %.3g uHz (%d runs, %d no reading) | |\n",
      worst * 1e6, runs, missing);
}

// The timebase calibration: a reference of 20 Hz - 20 kHz at 40 dB read over the 10 s gate; the
// clock error it implies, which is 0 for a true reference.
void timebaseRow() {
  double worst = 0;
  int runs = 0;
  for (const double hertz : {20.0, 101.3, 1000.0, 7777.7, 19999.9}) {
    for (int seed = 1; seed <= 2; ++seed) {
      ToneSource source({.hertz = hertz,
                         .snrDb = 40,
                         .phase = 0.7 * seed,
                         .seed = static_cast<unsigned>(seed * 17 + hertz)});
      Counter counter(44100, 10);
      const HighResolutionReading r = counter.run(source, 10.3);
      ++runs;
      if (r.present) worst = std::max(worst, std::abs(r.hertz / hertz - 1) * 1e6);
    }
  }
  std::printf(
      "| timebase calibration, references 20 Hz - 20 kHz at 40 dB over 10 s | within "
      "+-0.1 ppm | max %.3f ppm (%d references) | |\n",
      worst, runs);
}

void calibrationTable() {
  std::printf(
      "\n| signal class (gates 0.1 and 1 s, every reading) | readings | worst error | "
      "RMS(error/u) | within 3u |\n|---|---|---|---|---|\n");
  const std::vector<double> tones = {100.7, 1000.1234, 7777.7};
  calibrationRow("clean 16-bit tone", {.amplitude = 16384}, tones, 3);
  for (const double snr : {10.0, 20.0, 40.0, 60.0}) {
    const std::string name = "white noise, SNR " + std::to_string(static_cast<int>(snr)) + " dB";
    calibrationRow(name.c_str(), {.snrDb = snr}, tones, 3);
  }
  calibrationRow("50 Hz hum at -20 dB", {.snrDb = 60, .secondHertz = 50, .secondLevel = 0.1},
                 {60, 440.5, 1000.1234}, 3);
  calibrationRow("60 Hz hum at -30 dB", {.snrDb = 60, .secondHertz = 60, .secondLevel = 0.03},
                 {47.3, 233.3, 1000.1234}, 3);
  calibrationRow("a neighbour 15 Hz away at -20 dB",
                 {.snrDb = 60, .secondHertz = 1015.1234, .secondLevel = 0.1}, {1000.1234}, 6);
  calibrationRow("a neighbour 7 Hz away at -20 dB",
                 {.snrDb = 60, .secondHertz = 1007.1234, .secondLevel = 0.1}, {1000.1234}, 6);
  calibrationRow("a neighbour 3 Hz away at -20 dB",
                 {.snrDb = 60, .secondHertz = 1003.1234, .secondLevel = 0.1}, {1000.1234}, 6);
  calibrationRow("drift 0.5 Hz/s, 40 dB", {.snrDb = 40, .driftPerSecond = 0.5}, tones, 3);
  calibrationRow("drift 2 Hz/s, 40 dB", {.snrDb = 40, .driftPerSecond = 2}, tones, 3);
  calibrationRow("vibrato 4 Hz +-0.5 Hz, 40 dB",
                 {.snrDb = 40, .vibratoHertz = 4, .vibratoDepthHertz = 0.5}, tones, 3);
  calibrationRow("vibrato 10 Hz +-0.5 Hz, 40 dB",
                 {.snrDb = 40, .vibratoHertz = 10, .vibratoDepthHertz = 0.5}, tones, 3);
  calibrationRow("AM 30 % at 5 Hz, 40 dB", {.snrDb = 40, .amHertz = 5, .amDepth = 0.3}, tones, 3);
  calibrationRow("DC offset 0.2 of full scale, 40 dB", {.snrDb = 40, .offset = 0.2 * 32768},
                 {101.3, 1000.1234}, 4);
  calibrationRow("H2 and H3 at -10 dBc, 40 dB", {.snrDb = 40, .harmonicDbc = -10}, tones, 3);
  calibrationRow("clipped at 30 % of its peak, 40 dB", {.snrDb = 40, .clipShare = 0.3}, tones, 3);
  calibrationRow("onset after 0 .. 0.9 s of noise, 40 dB", {.snrDb = 40, .silentFrames = 39690},
                 {101.3, 1000.1234}, 5);
}

}  // namespace

int main() {
  calibrationTable();
  if (std::getenv("HIRES_CALIBRATION_ONLY") != nullptr) return 0;
  std::printf("\n");
  const std::vector<double> wide = {20,      31.7,     50,       100,     440.5,  1000.1234,
                                    2718.28, 7777.777, 12345.67, 17000.3, 19999.9};
  const std::vector<double> fromHundred = {100, 150, 440.5, 1000.1234, 5000.5, 12345.67, 19999.9};
  const std::vector<double> belowHundred = {20, 30, 50, 70, 99};
  const std::vector<double> lf = {20, 50, 100, 440.5, 1000.1234, 2718.28, 4999.9};
  const std::vector<double> lfFromHundred = {100, 440.5, 1000.1234, 2718.28, 4999.9};
  const std::vector<double> offsets = {0.1, -0.1};
  const std::vector<double> none = {0};

  std::printf("| condition | goal | measured | Cramer-Rao bound (sigma) |\n|---|---|---|---|\n");
  row("1 s gate, 20 Hz - 20 kHz, half scale, SNR 20 dB, H2 and H3 at -30 dBc, offset +-10 %",
      "<= 1 mHz", worstError(wide, 44100, 1, 20, -30, offsets, 3),
      mhz(cramerRaoHertz(44100, 1, 20)));
  row("0.1 s gate, 100 Hz - 20 kHz, SNR 40 dB", "<= 5 mHz",
      worstError(fromHundred, 44100, 0.1, 40, -400, none, 5), mhz(cramerRaoHertz(44100, 0.1, 40)));
  row("0.1 s gate, 20 - 99 Hz, SNR 40 dB", "(stated)",
      worstError(belowHundred, 44100, 0.1, 40, -400, none, 5), mhz(cramerRaoHertz(44100, 0.1, 40)));
  row("10 s gate, 20 Hz - 20 kHz, SNR 40 dB", "<= 0.1 mHz",
      worstError({20, 1000.1234, 19999.9}, 44100, 10, 40, -400, none, 1),
      mhz(cramerRaoHertz(44100, 10, 40)));
  crbRow(44100, "1 kHz, 1 s gate, SNR 40 dB");
  noToneRow();
  stepRow();
  row("LF (11025/s): 1 s gate, 20 Hz - 5 kHz, SNR 20 dB, H2 and H3 at -30 dBc, offset +-10 %",
      "<= 1 mHz", worstError(lf, 11025, 1, 20, -30, offsets, 3), mhz(cramerRaoHertz(11025, 1, 20)));
  row("LF: 0.1 s gate, 100 Hz - 5 kHz, SNR 40 dB", "<= 5 mHz",
      worstError(lfFromHundred, 11025, 0.1, 40, -400, none, 5),
      mhz(cramerRaoHertz(11025, 0.1, 40)));
  row("LF: 10 s gate, SNR 40 dB", "<= 0.1 mHz",
      worstError({20, 1000.1234, 4999.9}, 11025, 10, 40, -400, none, 1),
      mhz(cramerRaoHertz(11025, 10, 40)));
  crbRow(11025, "LF: 1 kHz, 1 s gate, SNR 40 dB");
  lowToneRow();
  timebaseRow();
  return 0;
}
