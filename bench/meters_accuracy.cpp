// The meters' goals against what they read on synthesised signals, as Markdown tables for the
// README: two-channel gain and phase (clean 24-bit tones and tones at 40 dB SNR, random gains and
// phases, 20 Hz .. 20 kHz) and intermodulation (SMPTE and CCIF with products of known levels,
// 24-bit).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "meter_signals.h"
#include "meters/gain_phase_meter.h"
#include "meters/intermodulation_meter.h"

namespace {

using meter_signals::Line;

constexpr double kRate = 48000;
constexpr int kTrials = 20;

void gainPhaseTable() {
  std::printf(
      "| tone | signal | gain goal | gain error, largest | phase goal | "
      "phase error, largest | stated u (gain, phase), mean |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  std::mt19937 random(7);
  std::uniform_real_distribution<double> gains(-20, 20);
  std::uniform_real_distribution<double> phases(-180, 180);
  for (const double hertz : {20.0, 100.0, 1000.0, 10000.0, 19997.0}) {
    for (const double snr : {0.0, 40.0}) {
      double worstGain = 0;
      double worstPhase = 0;
      double meanGainU = 0;
      double meanPhaseU = 0;
      for (int t = 0; t < kTrials; ++t) {
        const double gain = gains(random);
        const double phase = phases(random);
        const double left = 0.5;
        const double right = left * std::pow(10.0, gain / 20);
        const auto noise = [snr](double amplitude) {
          return snr > 0 ? amplitude / std::sqrt(2.0) * std::pow(10.0, -snr / 20) : 0;
        };
        const auto l = meter_signals::lines({{hertz, left, 0.3}}, kRate, static_cast<int>(kRate),
                                            24, noise(left), 2 * t + 1);
        const auto r =
            meter_signals::lines({{hertz, right, 0.3 + phase * std::numbers::pi / 180}}, kRate,
                                 static_cast<int>(kRate), 24, noise(right), 2 * t + 2);
        const GainPhaseReading g = measureGainPhase(l, r, kRate, hertz);
        if (!g.present()) {
          worstGain = worstPhase = INFINITY;
          continue;
        }
        worstGain = std::max(worstGain, std::abs(g.gainDb - gain));
        worstPhase = std::max(worstPhase, std::abs(std::remainder(g.phaseDegrees - phase, 360.0)));
        meanGainU += g.gainUncertaintyDb / kTrials;
        meanPhaseU += g.phaseUncertaintyDegrees / kTrials;
      }
      std::printf("| %g Hz | %s | ±%s dB | %.5f dB | ±%s° | %.5f° | %.5f dB, %.5f° |\n", hertz,
                  snr > 0 ? "40 dB SNR" : "clean, 24 bits", snr > 0 ? "0.01" : "0.001", worstGain,
                  snr > 0 ? "0.05" : "0.005", worstPhase, meanGainU, meanPhaseU);
    }
  }
}

double db(double ratio) {
  return 20 * std::log10(ratio);
}

void imdTable() {
  std::printf("\n| test | products (each, under one tone) | expected | read | error |\n");
  std::printf("|---|---|---|---|---|\n");
  IntermodulationMeter meter;
  for (const double level : {-40.0, -60.0, -80.0, -100.0, -110.0}) {
    // SMPTE: the 2nd-order pair at `level` and the 3rd-order pair 10 dB under it.
    const double high = 0.18;
    const double a2 = high * std::pow(10.0, level / 20);
    const double a3 = a2 / std::sqrt(10.0);
    const auto smpte = meter_signals::lines({{60, 4 * high},
                                             {7000, high, 1},
                                             {6940, a2, 2},
                                             {7060, a2, 3},
                                             {6880, a3, 4},
                                             {7120, a3, 5}},
                                            kRate, 1 << 17, 24);
    const double smpteExpected = std::hypot(2 * a2, 2 * a3) / high;
    const ImdReading& s = meter.read(smpte, kRate, imdSettings(ImdStandard::Smpte));
    std::printf("| SMPTE 60 Hz + 7 kHz 4:1 | %g dB | %.2f dB | %.2f dB | %+.2f dB |\n", level,
                db(smpteExpected), s.db(), s.db() - db(smpteExpected));
    // CCIF: the difference tone at `level`, the 3rd-order pair 6 dB under it.
    const double tone = 0.45;
    const double d2 = tone * std::pow(10.0, level / 20);
    const double d3 = d2 / 2;
    const auto ccif = meter_signals::lines(
        {{19000, tone}, {20000, tone, 1}, {1000, d2, 2}, {18000, d3, 3}, {21000, d3, 4}}, kRate,
        1 << 16, 24);
    const double ccifExpected = std::hypot(d2, 2 * d3) / (2 * tone);
    const ImdReading& c = meter.read(ccif, kRate, imdSettings(ImdStandard::Ccif));
    std::printf("| CCIF 19 + 20 kHz 1:1 | %g dB | %.2f dB | %.2f dB | %+.2f dB |\n", level,
                db(ccifExpected), c.db(), c.db() - db(ccifExpected));
  }
  const auto clean = meter_signals::lines({{60, 0.72}, {7000, 0.18, 1}}, kRate, 1 << 17, 24);
  std::printf("| SMPTE, clean 24-bit tones | none | | %.1f dB | (floor) |\n",
              meter.read(clean, kRate, imdSettings(ImdStandard::Smpte)).db());
  const auto cleanCcif =
      meter_signals::lines({{19000, 0.45}, {20000, 0.45, 1}}, kRate, 1 << 16, 24);
  std::printf("| CCIF, clean 24-bit tones | none | | %.1f dB | (floor) |\n",
              meter.read(cleanCcif, kRate, imdSettings(ImdStandard::Ccif)).db());
}

}  // namespace

int main() {
  std::printf("Two channels at 48 kHz over 1 s, %d random gains (-20..+20 dB) and phases each\n\n",
              kTrials);
  gainPhaseTable();
  imdTable();
  return 0;
}
