#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "counter/analysis_window.h"
#include "counter/captured_tone.h"
#include "counter/frequency_steps.h"

namespace {

using captured_tone::Channel;
using captured_tone::Tone;

constexpr double kBinHertz = 44100.0 / 16384.0;

class FftMeasurement : public ::testing::Test {
 protected:
  void SetUp() override {
    fft->InitFFT();
    BuildWindowTable(*state);
  }

  // Captures the tone and measures it; returns the bin found.
  int measure(const Tone& tone, Channel channel = Channel::Left) {
    captured_tone::capture(*state, tone, channel);
    measureFftFrequency(*state, *fft);
    return state->PeakBin;
  }

  std::unique_ptr<InstrumentState> state = captured_tone::freshState();
  std::unique_ptr<AudioFFT> fft = std::make_unique<AudioFFT>();
};

TEST_F(FftMeasurement, SteadyToneReadsTheSameTwoBinsAtEveryPhase) {
  for (int step = 0; step < 72; ++step) {
    const double phase = step * 2 * std::numbers::pi / 72;
    const int bin = measure({.hertz = 1000, .phase = phase});
    EXPECT_TRUE(bin == 371 || bin == 372) << "phase step " << step << " bin " << bin;
    EXPECT_DOUBLE_EQ(state->FreqValue, bin * 2.6916) << "phase step " << step;
  }
}

TEST_F(FftMeasurement, TonesReadTheirNearestBins) {
  struct Case {
    const char* name;
    Tone tone;
    int16_t lowFreqMode;
    int lowestBin, highestBin;
  };
  const Case cases[] = {
      {"1000 Hz", {.hertz = 1000}, 0, 371, 372},
      {"1000 Hz in LF", {.hertz = 1000, .sampleRate = 11025}, 1, 1486, 1486},
      {"on bin 500", {.hertz = 500 * kBinHertz, .phase = 1}, 0, 500, 500},
      {"between bins 500 and 501", {.hertz = 500.5 * kBinHertz, .phase = 2}, 0, 500, 501},
      {"full scale 1000 Hz", {.hertz = 1000, .amplitude = 32767}, 0, 371, 372},
      {"faint 1000 Hz", {.hertz = 1000, .amplitude = 20}, 0, 371, 372},
      {"near the top of the band", {.hertz = 8000 * kBinHertz}, 0, 8000, 8000},
  };
  for (const Case& c : cases) {
    state->LowFreqMode = c.lowFreqMode;
    const int bin = measure(c.tone);
    EXPECT_GE(bin, c.lowestBin) << c.name;
    EXPECT_LE(bin, c.highestBin) << c.name;
    EXPECT_DOUBLE_EQ(state->FreqValue, bin * (c.lowFreqMode == 0 ? 2.6916 : 2.6916 / 4)) << c.name;
  }
  state->LowFreqMode = 1;
  measure({.hertz = 1000, .sampleRate = 11025});
  EXPECT_NEAR(state->FreqValue, 999.9294, 1e-9);
}

// Near full scale the window's weight of up to 1.08 takes products beyond 16 bits: those samples
// are clipped, and no position keeps a value from an earlier buffer.
TEST_F(FftMeasurement, FullScaleToneIsClippedNotMixedWithAnEarlierBuffer) {
  measure({.hertz = 3000, .amplitude = 20000});
  const Tone loud{.hertz = 1000, .amplitude = 32767, .phase = 0.3};
  const int bin = measure(loud);
  EXPECT_TRUE(bin == 371 || bin == 372) << bin;
  int clipped = 0;
  for (int k = 1; k <= 8160; ++k) {
    const double weighted = state->SampleBuffer[2 * k] * double{state->WindowTable[2 * k]};
    const double expected = std::nearbyint(std::clamp(weighted, -32768.0, 32767.0));
    ASSERT_EQ(state->FftInput[k], expected) << "frame " << k;
    clipped += std::fabs(weighted) > 32767 ? 1 : 0;
  }
  EXPECT_GT(clipped, 100);
}

TEST_F(FftMeasurement, SilenceKeepsTheLastBin) {
  captured_tone::captureSilence(*state);
  measureFftFrequency(*state, *fft);
  EXPECT_EQ(state->PeakBin, 0);
  EXPECT_EQ(state->FreqValue, 0);

  const int bin = measure({.hertz = 1000});
  captured_tone::captureSilence(*state);
  measureFftFrequency(*state, *fft);
  EXPECT_EQ(state->PeakBin, bin);
  EXPECT_DOUBLE_EQ(state->FreqValue, bin * 2.6916);
}

TEST_F(FftMeasurement, MeasuresTheSelectedChannelOnly) {
  measure({.hertz = 1000}, Channel::Right);
  EXPECT_EQ(state->PeakBin, 0) << "a tone on the right channel alone reached the left";
  state->RightChannel = 1;
  const int bin = measure({.hertz = 1000}, Channel::Right);
  EXPECT_TRUE(bin == 371 || bin == 372) << bin;
}

}  // namespace
