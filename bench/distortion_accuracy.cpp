// The distortion meter's goals against what it reads on synthesised 16-bit tones at 44100
// samples/s, as a Markdown table for the README.

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "voltmeter/distortion_analyzer.h"
#include "voltmeter/distortion_tone.h"

namespace {

using distortion_tone::Signal;

std::string figure(std::optional<double> value, const char* unit) {
  if (!value) return "----";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f %s", *value, unit);
  return text;
}

Signal withHarmonic(double dbc) {
  Signal s;
  s.harmonics[0] = {2, dbc};
  return s;
}

Signal withNoise(double snrDb, double amplitude) {
  Signal s;
  s.amplitude = amplitude;
  s.noiseRms = 16384 / std::sqrt(2.0) * std::pow(10.0, -snrDb / 20);
  return s;
}

Signal noiseOnly(double rms) {
  Signal s;
  s.amplitude = 0;
  s.noiseRms = rms;
  return s;
}

}  // namespace

int main() {
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  struct Row {
    const char* signal;
    const char* goal;
    Signal input;
    char figure;  // 'p': THD %, 't': THD dB, 'n': THD+N dB
  };
  const Row rows[] = {
      {"1 kHz at half scale + 2nd harmonic at -40 dBc", "THD 1.00% ± 0.02%", withHarmonic(-40),
       'p'},
      {"the same with the harmonic at -80 dBc", "THD -80 dB ± 1 dB", withHarmonic(-80), 't'},
      {"1 kHz + white noise at 60 dB SNR", "THD+N -60 dB ± 0.5 dB", withNoise(60, 16384), 'n'},
      {"a clean 16-bit 1 kHz sine at half scale", "THD+N below -90 dB", Signal{}, 'n'},
      {"silence", "no reading", noiseOnly(0), 'n'},
      {"white noise only (rms 3000)", "no reading", noiseOnly(3000), 'n'},
  };
  std::printf("| signal | goal | measured |\n|---|---|---|\n");
  for (const Row& row : rows) {
    const DistortionReading& r = analyzer->analyse(distortion_tone::synthesise(row.input), 44100);
    std::string measured;
    if (!r.valid) {
      measured = "no reading (----)";
    } else if (row.figure == 'p') {
      measured = "THD " + figure(ratioPercent(r.thd), "%");
    } else if (row.figure == 't') {
      measured = "THD " + figure(ratioDb(r.thd), "dB");
    } else {
      measured = "THD+N " + figure(ratioDb(r.thdn), "dB");
    }
    std::printf("| %s | %s | %s |\n", row.signal, row.goal, measured.c_str());
  }
  return 0;
}
