#include "generator/generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

std::vector<float> renderMono(Generator& generator, size_t frames) {
  std::vector<float> out(frames);
  generator.render(out, 1);
  return out;
}

Generator startedAt(double rate, const GeneratorSettings& settings) {
  Generator generator(rate);
  generator.change(settings);
  generator.startAtOnce();
  return generator;
}

// The amplitude of the component at `bin` of a direct DFT over the whole signal (rectangular
// window: the signals are whole numbers of periods long).
double amplitudeAt(const std::vector<float>& x, size_t bin) {
  const size_t n = x.size();
  static std::vector<std::complex<double>> turns;
  if (turns.size() != n) {
    turns.resize(n);
    for (size_t i = 0; i < n; ++i) turns[i] = std::polar(1.0, -2 * kPi * double(i) / double(n));
  }
  std::complex<double> sum = 0;
  for (size_t i = 0, k = 0; i < n; ++i, k = (k + bin) % n) sum += double(x[i]) * turns[k];
  return 2 * std::abs(sum) / static_cast<double>(n);
}

// The exact phase, in cycles (0 .. 1), after `samples` of `hertz` at a whole `rate`: the
// frequency taken as the double it is, m 2^e, the product with the sample count reduced modulo
// the rate in whole numbers.
__extension__ typedef unsigned __int128 Wide;
double exactCycles(double hertz, uint64_t rate, uint64_t samples) {
  int exponent = 0;
  const double mantissa = std::frexp(hertz, &exponent);  // hertz = mantissa 2^exponent
  const auto m = static_cast<uint64_t>(std::ldexp(mantissa, 53));
  exponent -= 53;  // hertz = m 2^exponent, exponent < 0 for every frequency tested here
  const Wide denominator = static_cast<Wide>(rate) << (-exponent);
  const Wide numerator = (static_cast<Wide>(m) * samples) % denominator;
  return static_cast<double>(static_cast<long double>(numerator) /
                             static_cast<long double>(denominator));
}

double cycleDistance(double a, double b) {
  const double d = std::abs(a - b);
  return std::min(d, 1 - d);
}

// An hour of samples through the phase accumulator the tones run on: the phase ends where the
// exact frequency puts it, to far better than a nanocycle.
TEST(GeneratorPhase, StaysExactOverAnHour) {
  struct Case {
    double hertz;
    uint64_t rate;
  };
  const Case cases[] = {
      {1000, 48000},         {997.000001, 48000},   {0.000001, 48000},
      {23999.999999, 48000}, {1234.5678901, 44100}, {19000.25, 96000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hertz);
    const uint64_t step = phaseStepOf(c.hertz, static_cast<double>(c.rate));
    const uint64_t samples = 3600 * c.rate;
    uint64_t phase = 0;
    for (uint64_t i = 0; i < samples; ++i) phase += step;
    const double cycles = std::ldexp(static_cast<double>(phase), -64);
    EXPECT_LT(cycleDistance(cycles, exactCycles(c.hertz, c.rate, samples)), 1e-9);
  }
}

// The rendered sine is the exact sine of that phase, sample for sample, after a change of
// block sizes.
TEST(GeneratorPhase, RenderedSineFollowsTheExactPhase) {
  GeneratorSettings settings;
  settings.frequencyHz = 1234.5678901;
  settings.levelDbfs = 0;
  Generator generator = startedAt(48000, settings);
  std::vector<float> out;
  for (size_t block : {1u, 7u, 4096u, 333u, 100000u}) {
    const std::vector<float> part = renderMono(generator, block);
    out.insert(out.end(), part.begin(), part.end());
  }
  double worst = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double expected = std::sin(2 * kPi * exactCycles(settings.frequencyHz, 48000, i));
    worst = std::max(worst, std::abs(out[i] - expected));
  }
  EXPECT_LT(worst, 1e-7);
}

struct Component {
  double hertz;
  double amplitude;  // relative to the level's peak
};

// A signal's spectrum over 0.1 s at 48 kHz (10 Hz bins): the components listed and nothing
// else above numerical noise, in particular no harmonic folded back from above the band.
struct SpectrumCase {
  const char* name;
  GeneratorSettings settings;
  std::vector<Component> components;  // empty: the square's or triangle's odd harmonics
  double peak;  // the highest sample at least, relative to the level's (the samples may miss it)
};

std::vector<Component> oddHarmonics(double hertz, bool square) {
  std::vector<Component> harmonics;
  for (int n = 1; n * hertz < 24000; n += 2) {
    const double sign = (square || n % 4 == 1) ? 1 : -1;
    harmonics.push_back({n * hertz, sign / (square ? n : n * n)});
  }
  return harmonics;
}

TEST(GeneratorSpectrum, HoldsItsComponentsAndNothingElse) {
  // clang-format off
  const SpectrumCase cases[] = {
      {"sine", {Waveform::Sine, 1230, -6, OutputChannels::Both, 1}, {{1230, 1}}, 0.99},
      {"square 1230 Hz", {Waveform::Square, 1230, -6, OutputChannels::Both, 1}, {}, 0.9},
      {"square 70 Hz", {Waveform::Square, 70, -6, OutputChannels::Both, 1}, {}, 0.9},
      {"triangle", {Waveform::Triangle, 1230, -6, OutputChannels::Both, 1}, {}, 0.99},
      {"smpte", {Waveform::TwoToneSmpte, 0, -6, OutputChannels::Both, 1},
       {{60, 0.8}, {7000, 0.2}}, 0.97},
      // The samples fall as far as half a step of the tones from the sum's peak.
      {"ccif", {Waveform::TwoToneCcif, 0, -6, OutputChannels::Both, 1},
       {{19000, 0.5}, {20000, 0.5}}, 0.95},
  };
  // clang-format on
  constexpr size_t kPoints = 4800;
  for (const SpectrumCase& c : cases) {
    SCOPED_TRACE(c.name);
    Generator generator = startedAt(48000, c.settings);
    const std::vector<float> x = renderMono(generator, kPoints);
    const double level = std::pow(10, c.settings.levelDbfs / 20);
    std::vector<Component> expected = c.components;
    if (expected.empty()) {
      expected = oddHarmonics(c.settings.frequencyHz, c.settings.waveform == Waveform::Square);
    }
    std::vector<double> wanted(kPoints / 2, 0);
    for (const Component& component : expected) {
      wanted[static_cast<size_t>(std::lround(component.hertz / 10))] =
          std::abs(component.amplitude);
    }
    // The square's and triangle's scale follows from their peak; their ratios are fixed.
    const double scale = amplitudeAt(x, static_cast<size_t>(std::lround(expected[0].hertz / 10))) /
                         std::abs(expected[0].amplitude);
    if (!c.components.empty()) {
      EXPECT_NEAR(scale, level, level * 1e-6);
    }
    double worstStray = 0;
    for (size_t bin = 1; bin < kPoints / 2; ++bin) {
      const double a = amplitudeAt(x, bin) / scale;
      if (wanted[bin] > 0) {
        EXPECT_NEAR(a, wanted[bin], 1e-6) << "at " << bin * 10 << " Hz";
      } else {
        worstStray = std::max(worstStray, a);
      }
    }
    EXPECT_LT(worstStray, 1e-6);  // -120 dB; a naive square folds back at -40 dB and above
    float peak = 0;
    for (float v : x) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, level * (1 + 1e-6));
    EXPECT_GE(peak, level * c.peak);
  }
}

}  // namespace
