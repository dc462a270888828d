// The headless instrument: set up as startup sets it, options through the panel's keys, the
// boxes read by the cycle from the silent panel.

#include "app/measure/measuring_instrument.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

// 4096 frames of a 1000 Hz tone at 44100 samples/s, `amplitude` on both channels.
std::array<int16_t, kBufferSamples> toneBuffer(double amplitude) {
  std::array<int16_t, kBufferSamples> frames{};
  for (int f = 0; f < kBufferFrames; ++f) {
    const double x = amplitude * std::sin(2 * std::numbers::pi * 1000.0 * f / 44100.0);
    frames[2 * f] = static_cast<int16_t>(std::lround(x));
    frames[2 * f + 1] = frames[2 * f];
  }
  return frames;
}

TEST(MeasuringInstrument, CycleReadsTheFactoryTextsOfTheBoxes) {
  MeasuringInstrument instrument(MeasureOptions{});
  instrument.measure(toneBuffer(16000));
  EXPECT_EQ(instrument.state().AveCount, 30);
  EXPECT_EQ(instrument.state().TrigLevel, 2.0);
  EXPECT_EQ(instrument.state().LevelPkpk, 1);
  EXPECT_EQ(instrument.sampleRate(), 44100u);
}

TEST(MeasuringInstrument, OptionsActThroughTheKeysAndBoxes) {
  MeasureOptions options;
  options.mode = CountingMode::LowFrequency;
  options.aveCount = 8;
  options.trigText = "20";
  options.calReference = 0.5;
  options.level = LevelType::Rms;
  MeasuringInstrument instrument(options);
  instrument.measure(toneBuffer(16000));
  const InstrumentState& s = instrument.state();
  EXPECT_EQ(instrument.sampleRate(), 11025u);
  EXPECT_EQ(s.AveFreqOn, 1);
  EXPECT_EQ(s.AveCount, 8);
  EXPECT_EQ(s.TrigLevel, 20.0);
  EXPECT_EQ(s.CalOn, 1);
  EXPECT_EQ(s.CalReference, 0.5);
  EXPECT_EQ(s.LevelRms, 1);
  EXPECT_EQ(s.LevelPkpk, 0);
}

// The line is the data log's: the two readouts as the displays show them, then the time of the
// buffer's first frame, rounded to thousandths.
TEST(MeasuringInstrument, LineHoldsReadoutsAndTheBufferStart) {
  MeasureOptions options;
  options.integer = true;
  MeasuringInstrument instrument(options);
  instrument.measure(toneBuffer(16000));
  EXPECT_EQ(instrument.line(0), "1001, 666.0, 0.000");
  EXPECT_EQ(instrument.line(4096), "1001, 666.0, 0.093");
  EXPECT_EQ(instrument.line(22), "1001, 666.0, 0.000");  // 0.4989 ms
  EXPECT_EQ(instrument.line(23), "1001, 666.0, 0.001");  // 0.5215 ms
  EXPECT_EQ(instrument.line(44100LL * 3600), "1001, 666.0, 3600.000");
}

}  // namespace
