#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "generator/generator.h"

namespace {

// Each output's frames: the signal on the channels chosen (the right upside down for
// RightInverted), exact silence elsewhere and on channels past the second; a single channel
// carries the signal whatever is chosen.
TEST(GeneratorChannels, PutTheSignalWhereChosen) {
  struct Case {
    OutputChannels channels;
    int count;
    std::vector<double> gains;  // per channel, of the signal
  };
  const Case cases[] = {
      {OutputChannels::Left, 2, {1, 0}},       {OutputChannels::Right, 2, {0, 1}},
      {OutputChannels::Both, 2, {1, 1}},       {OutputChannels::RightInverted, 2, {1, -1}},
      {OutputChannels::Both, 4, {1, 1, 0, 0}}, {OutputChannels::Right, 1, {1}},
      {OutputChannels::RightInverted, 1, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.channels) * 10 + c.count);
    GeneratorSettings settings;
    settings.channels = c.channels;
    settings.levelDbfs = -3;
    Generator reference(48000);
    reference.change(settings);
    reference.startAtOnce();
    std::vector<float> mono(300);
    reference.render(mono, 1);
    Generator generator(48000);
    generator.change(settings);
    generator.startAtOnce();
    std::vector<float> frames(300 * static_cast<size_t>(c.count));
    generator.render(frames, c.count);
    for (size_t i = 0; i < mono.size(); ++i) {
      for (size_t ch = 0; ch < static_cast<size_t>(c.count); ++ch) {
        ASSERT_EQ(frames[i * static_cast<size_t>(c.count) + ch],
                  static_cast<float>(c.gains[ch] * mono[i]));
      }
    }
  }
}

TEST(GeneratorProblem, SaysWhatTheRateCannotCarry) {
  struct Case {
    Waveform waveform;
    double hertz;
    double dbfs;
    double rate;
    bool good;
  };
  const Case cases[] = {
      {Waveform::Sine, 23999, -1, 48000, true},
      {Waveform::Sine, 24000, -1, 48000, false},
      {Waveform::Square, 0, -1, 48000, false},
      {Waveform::Triangle, NAN, -1, 48000, false},
      {Waveform::Sine, 1000, 0.5, 48000, false},
      {Waveform::Sine, 1000, -200, 48000, true},
      {Waveform::TwoToneCcif, 0, -1, 44100, true},
      {Waveform::TwoToneCcif, 0, -1, 32000, false},
      {Waveform::TwoToneSmpte, 0, -1, 8000, false},
      {Waveform::PinkNoise, 0, -1, 8000, true},
      // A square or triangle of more than 4096 odd harmonics would cost too much to render.
      {Waveform::Square, 3, -1, 48000, true},
      {Waveform::Triangle, 2.9, -1, 48000, false},
  };
  for (const Case& c : cases) {
    GeneratorSettings settings{c.waveform, c.hertz, c.dbfs, OutputChannels::Both, 1};
    const std::string problem = generatorProblem(settings, c.rate);
    EXPECT_EQ(problem.empty(), c.good)
        << static_cast<int>(c.waveform) << " " << c.hertz << " " << c.rate << ": " << problem;
    // What cannot be made is silence, not noise or a fault.
    if (c.good) continue;
    Generator generator(c.rate);
    generator.change(settings);
    generator.startAtOnce();
    std::vector<float> x(2000);
    generator.render(x, 1);
    for (float v : x) ASSERT_EQ(v, 0);
  }
}

// A level out of range is silence; the next good level sounds again, as a sine, not as the
// frozen phase of the silent one.
TEST(GeneratorProblem, AGoodLevelAfterABadOneSounds) {
  Generator generator(48000);
  GeneratorSettings settings;
  settings.levelDbfs = 3;
  generator.change(settings);
  generator.startAtOnce();
  std::vector<float> x(480);
  generator.render(x, 1);
  for (float v : x) ASSERT_EQ(v, 0);
  settings.levelDbfs = -6;
  generator.change(settings);
  x.resize(4800);
  generator.render(x, 1);
  double sum = 0;
  double square = 0;
  for (size_t i = 2400; i < x.size(); ++i) {
    sum += x[i];
    square += double(x[i]) * x[i];
  }
  EXPECT_NEAR(sum / 2400, 0, 1e-3);
  EXPECT_NEAR(std::sqrt(square / 2400), std::pow(10, -6.0 / 20) / std::sqrt(2.0), 1e-3);
}

}  // namespace
