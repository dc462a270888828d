#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "generator/generator.h"

namespace {

constexpr double kRate = 48000;

std::vector<float> render(Generator& generator, size_t frames) {
  std::vector<float> out(frames);
  generator.render(out, 1);
  return out;
}

double largestStep(const std::vector<float>& x, size_t from, size_t to) {
  double largest = 0;
  for (size_t i = std::max<size_t>(from, 1); i < to; ++i) {
    largest = std::max(largest, std::abs(double(x[i]) - double(x[i - 1])));
  }
  return largest;
}

double peakOf(const std::vector<float>& x, size_t from, size_t to) {
  double peak = 0;
  for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(double(x[i])));
  return peak;
}

GeneratorSettings sine(double hertz, double dbfs) {
  GeneratorSettings settings;
  settings.frequencyHz = hertz;
  settings.levelDbfs = dbfs;
  return settings;
}

// Each event happens half way through 4800 samples of a steady signal. Across it no step is
// larger than the steady signals' own largest step plus the fade's steepest, pi / 2 of the peak
// per fade length (a raised cosine); a click (the signal switched on at a phase away from zero,
// say) would be a step of up to the whole peak.
struct FadeCase {
  const char* name;
  GeneratorSettings before;
  std::function<void(Generator&, std::vector<float>&)> event;  // appends what it renders
  double peakAfter;  // the steady peak 5 ms after the event
};

TEST(GeneratorFade, NoStepLargerThanTheFadesSlope) {
  const GeneratorSettings full = sine(1000, 0);
  const FadeCase cases[] = {
      {"start", full, [](Generator& g, std::vector<float>&) { g.start(); }, 1},
      {"stop", full, [](Generator& g, std::vector<float>&) { g.stop(); }, 0},
      {"change of frequency", full,
       [](Generator& g, std::vector<float>&) { g.change(sine(3000, 0)); }, 1},
      {"change of level", full,
       [](Generator& g, std::vector<float>&) { g.change(sine(1000, -20)); }, 0.1},
      {"change of channels", full,
       [](Generator& g, std::vector<float>& x) {
         (void)x;
         GeneratorSettings inverted = sine(1000, 0);
         inverted.channels = OutputChannels::RightInverted;
         g.change(inverted);
       },
       1},
      {"change back before the fade ends", full,
       [](Generator& g, std::vector<float>& x) {
         g.change(sine(2000, 0));
         const std::vector<float> some = render(g, 50);
         x.insert(x.end(), some.begin(), some.end());
         g.change(sine(1000, 0));
       },
       1},
  };
  const double fadeSlope = std::numbers::pi / 2 / (Generator::kFadeSeconds * kRate);
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Generator generator(kRate);
    generator.change(c.before);
    // Running, then stopped at a phase away from zero, so a start without a fade would click.
    generator.startAtOnce();
    render(generator, 1237);
    generator.stop();
    render(generator, 1000);
    ASSERT_FALSE(generator.sounding());
    if (std::string(c.name) != "start") {
      generator.start();
      render(generator, 1000);
    }
    std::vector<float> x = render(generator, 2400);
    c.event(generator, x);
    const std::vector<float> after = render(generator, 4800 - x.size());
    x.insert(x.end(), after.begin(), after.end());
    const double steadySteps = std::max(largestStep(x, 0, 2400), largestStep(x, 4000, 4800));
    EXPECT_LE(largestStep(x, 0, 4800), steadySteps + fadeSlope * 1.001);
    EXPECT_NEAR(peakOf(x, 4000, 4800), c.peakAfter, 0.01);
  }
}

TEST(GeneratorFade, StopsToSilenceWithinTheFade) {
  Generator generator(kRate);
  generator.change(sine(1000, -1));
  EXPECT_FALSE(generator.sounding());
  EXPECT_EQ(peakOf(render(generator, 480), 0, 480), 0);
  generator.start();
  EXPECT_TRUE(generator.sounding());
  render(generator, 1000);
  generator.stop();
  const std::vector<float> x = render(generator, 1000);
  EXPECT_GT(peakOf(x, 0, 240), 0);
  EXPECT_EQ(peakOf(x, 240, 1000), 0);
  EXPECT_FALSE(generator.sounding());
}

// A change while stopped takes effect at once, with no fade owed.
TEST(GeneratorFade, ChangeWhileStoppedWaitsForStart) {
  Generator generator(kRate);
  generator.change(sine(1000, 0));
  generator.change(sine(5000, -6));
  generator.startAtOnce();
  const std::vector<float> x = render(generator, 480);
  EXPECT_NEAR(peakOf(x, 0, 480), std::pow(10, -6.0 / 20), 1e-3);
  EXPECT_NEAR(x[1], std::pow(10, -6.0 / 20) * std::sin(2 * std::numbers::pi * 5000 / kRate), 1e-6);
}

}  // namespace
