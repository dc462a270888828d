// The generator's accuracy figures for the README: the phase after an hour against the exact
// phase, the pink filter's deviation from -3.01 dB per octave over 20 Hz .. 20 kHz, and the
// largest component of a band-limited square or triangle that is not one of its odd harmonics.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

#include "generator/generator.h"
#include "generator/pink_filter.h"

namespace {

__extension__ typedef unsigned __int128 Wide;

// The exact phase in cycles after `samples` of `hertz` (a double, m 2^e) at a whole `rate`.
double exactCycles(double hertz, uint64_t rate, uint64_t samples) {
  int exponent = 0;
  const double mantissa = std::frexp(hertz, &exponent);
  const auto m = static_cast<uint64_t>(std::ldexp(mantissa, 53));
  const Wide denominator = static_cast<Wide>(rate) << (53 - exponent);
  const Wide numerator = (static_cast<Wide>(m) * samples) % denominator;
  return static_cast<double>(static_cast<long double>(numerator) /
                             static_cast<long double>(denominator));
}

void phaseAfterAnHour() {
  double worst = 0;
  for (double hertz : {1000.0, 997.000001, 0.000001, 23999.999999, 1234.5678901}) {
    const uint64_t samples = 3600ULL * 48000;
    const uint64_t phase = phaseStepOf(hertz, 48000) * samples;  // the accumulator's sum
    const double cycles = std::ldexp(static_cast<double>(phase), -64);
    const double d = std::abs(cycles - exactCycles(hertz, 48000, samples));
    worst = std::max(worst, std::min(d, 1 - d));
  }
  std::printf("phase after an hour at 48 kHz, worst of 5 frequencies: %.1e cycles\n", worst);
}

void pinkDeviation() {
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
    const PinkFilter filter(rate);
    double low = 1e9;
    double high = -1e9;
    for (double hertz = 20; hertz <= 20000; hertz *= std::pow(2, 1.0 / 48)) {
      const double d = filter.responseDb(hertz) + 10 * std::log10(hertz / 1000);
      low = std::min(low, d);
      high = std::max(high, d);
    }
    std::printf("pink filter at %6.0f Hz: within +-%.3f dB of -3.01 dB/octave, 20 Hz .. 20 kHz\n",
                rate, (high - low) / 2);
  }
}

// Over 0.1 s at 48 kHz (10 Hz bins, whole periods of the tones chosen), the largest bin that is
// not an odd harmonic, in dB against the fundamental.
void strayComponents() {
  constexpr size_t kPoints = 4800;
  std::vector<std::complex<double>> turns(kPoints);
  for (size_t i = 0; i < kPoints; ++i) {
    turns[i] = std::polar(1.0, -2 * std::numbers::pi * double(i) / double(kPoints));
  }
  for (Waveform waveform : {Waveform::Square, Waveform::Triangle}) {
    for (double hertz : {1230.0, 70.0}) {
      GeneratorSettings settings;
      settings.waveform = waveform;
      settings.frequencyHz = hertz;
      settings.levelDbfs = -1;
      Generator generator(48000);
      generator.change(settings);
      generator.startAtOnce();
      std::vector<float> x(kPoints);
      generator.render(x, 1);
      const auto bin = [&](size_t k) {
        std::complex<double> sum = 0;
        for (size_t i = 0, j = 0; i < kPoints; ++i, j = (j + k) % kPoints)
          sum += double(x[i]) * turns[j];
        return std::abs(sum);
      };
      const auto fundamental = static_cast<size_t>(hertz / 10);
      double stray = 0;
      for (size_t k = 1; k < kPoints / 2; ++k) {
        if (k % fundamental == 0 && (k / fundamental) % 2 == 1) continue;
        stray = std::max(stray, bin(k));
      }
      std::printf("%-8s %6.0f Hz: largest other component %.1f dB\n",
                  waveform == Waveform::Square ? "square" : "triangle", hertz,
                  20 * std::log10(stray / bin(fundamental)));
    }
  }
}

}  // namespace

int main() {
  phaseAfterAnHour();
  pinkDeviation();
  strayComponents();
}
