#include "audio/measurement_cycle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/program_steps.h"
#include "counter/analysis_window.h"
#include "support/fake_window_services.h"
#include "support/temp_folder.h"
#include "voltmeter/voltmeter_keys.h"

namespace {

using E = PanelElement;

constexpr int kLeft = 0;
constexpr int kRight = 1;

// The device's 4096 frames of one channel; the other channel and the rest of the buffer stay.
void fillBuffer(InstrumentState& state, int channel, const std::function<int16_t(int)>& sample) {
  for (int k = 0; k < kBufferFrames; ++k) state.SampleBuffer[2 * k + channel] = sample(k);
}
void alternate(InstrumentState& state, int channel, int16_t high, int16_t low) {
  fillBuffer(state, channel, [high, low](int k) { return k % 2 == 0 ? high : low; });
}
void steady(InstrumentState& state, int channel, int16_t value) {
  fillBuffer(state, channel, [value](int) { return value; });
}

class MeasurementCycle : public ::testing::Test {
 protected:
  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  std::unique_ptr<AudioFFT> fft = std::make_unique<AudioFFT>();
  FakeWindowServices panel;
  TempFolder logFolder;

  void SetUp() override {
    prepareRecord(*state);
    fft->InitFFT();
    panel.texts[E::Text2] = "30";
    panel.texts[E::Text3] = "2";
  }

  void fillFrames(int channel, const std::function<int16_t(int)>& sample) {
    fillBuffer(*state, channel, sample);
  }
  void fillConstant(int channel, int16_t value) {
    fillFrames(channel, [value](int) { return value; });
  }
  void fillAlternating(int channel, int16_t high, int16_t low) {
    alternate(*state, channel, high, low);
  }
  void fillSine(int channel, double hertz, double amplitude, double phase) {
    fillFrames(channel, [=](int k) {
      return static_cast<int16_t>(
          std::lround(amplitude * std::sin(2 * std::numbers::pi * hertz * k / 44100.0 + phase)));
    });
  }
  // The record as the window creates it and startup leaves it, before any cycle.
  void freshState() {
    state = std::make_unique<InstrumentState>();
    prepareRecord(*state);
  }

  bool cycle() { return runMeasurementCycle(*state, *fft, panel); }

  // A log that is due in every cycle, written into a file of a temporary folder (a file with
  // no name on the disk, as std::tmpfile gives, is a removed log and ends at its first line).
  std::FILE* openDueLog() {
    const std::string path = logFolder.file("cycle-log.txt");
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    state->LogFile = file;
    state->LogOn = 1;
    state->LogFileName.assign(path);
    state->LogInterval = 0;
    return file;
  }
  static std::string contentsOf(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
      text.push_back(static_cast<char>(c));
    return text;
  }
};

// The extremes and thresholds of a first cycle, with the extremes looked at before step 15
// reseeds them.
TEST_F(MeasurementCycle, ExtremesAndThresholds) {
  struct Case {
    const char* name;
    std::function<void(InstrumentState&)> fill;
    const char* trig;
    int32_t max, min, peakToPeak, halfSpan, upper, lower;
  };
  const std::vector<Case> cases = {
      {"silence", [](InstrumentState&) {}, "2", 0, 0, 0, 0, 0, 0},
      {"+-10000 at 2 %", [](InstrumentState& s) { alternate(s, kLeft, 10000, -10000); }, "2", 10000,
       -10000, 20000, 10000, 0, 400},
      {"+-10000 at 50 %", [](InstrumentState& s) { alternate(s, kLeft, 10000, -10000); }, "50",
       10000, -10000, 20000, 10000, 0, 10000},
      {"+1000 steady", [](InstrumentState& s) { steady(s, kLeft, 1000); }, "2", 1000, 0, 1000, 500,
       10, 10},
      {"full scale", [](InstrumentState& s) { alternate(s, kLeft, 32767, -32768); }, "100", 32767,
       -32768, 65535, 32768, -1, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshState();
    c.fill(*state);
    panel.texts[E::Text3] = c.trig;
    int32_t max = -1, min = -1;
    panel.yieldCount = 0;
    panel.atYield[1] = [&] { max = state->SampleMax, min = state->SampleMin; };
    ASSERT_TRUE(cycle());
    EXPECT_EQ(max, c.max);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(state->PeakToPeak, c.peakToPeak);
    EXPECT_EQ(state->HalfSpan, c.halfSpan);
    EXPECT_EQ(state->UpperThreshold, c.upper);
    EXPECT_EQ(state->LowerThreshold, c.lower);
    EXPECT_EQ(state->SampleMax, c.halfSpan);  // the next cycle's seeds
    EXPECT_EQ(state->SampleMin, c.halfSpan);
  }
}

TEST_F(MeasurementCycle, SpanHalvesFromCycleToCycleAfterTheSignalStops) {
  fillAlternating(kLeft, 10000, -10000);
  ASSERT_TRUE(cycle());
  ASSERT_EQ(state->PeakToPeak, 20000);
  fillConstant(kLeft, 0);
  std::vector<int32_t> spans;
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(cycle());
    spans.push_back(state->PeakToPeak);
  }
  const std::vector<int32_t> expected = {10000, 5000, 2500, 1250, 625, 312, 156, 78,
                                         39,    20,   10,   5,    2,   1,   0};
  EXPECT_EQ(spans, expected);
  EXPECT_EQ(panel.shown(E::Label37), ".0");  // the PKPK level has decayed to nothing
}

TEST_F(MeasurementCycle, HalfSpanRoundsTiesToEven) {
  for (const auto& [peak, half] : {std::pair{3, 2}, std::pair{5, 2}, std::pair{7, 4}}) {
    freshState();
    fillConstant(kLeft, static_cast<int16_t>(peak));
    ASSERT_TRUE(cycle());
    EXPECT_EQ(state->PeakToPeak, peak);
    EXPECT_EQ(state->HalfSpan, half) << peak;
  }
}

TEST_F(MeasurementCycle, TriggerLevelFromTheBox) {
  struct Case {
    const char* text;
    double level;
  };
  const Case cases[] = {{"2", 2},     {"1", 1},    {"100", 100}, {"0.99", 50}, {"101", 50},
                        {"-5", 50},   {"abc", 50}, {"", 50},     {"7 abc", 7}, {" 1 2.5", 12.5},
                        {"1e2", 100}, {"1e3", 50}, {"3", 3},     {"1e999", 3}};  // too large: kept
  for (const Case& c : cases) {
    panel.texts[E::Text3] = c.text;
    ASSERT_TRUE(cycle());
    EXPECT_EQ(state->TrigLevel, c.level) << '"' << c.text << '"';
    EXPECT_EQ(panel.shown(E::Text3), c.text);  // the box is never corrected
  }
}

TEST_F(MeasurementCycle, FrameZeroNeverTakesPart) {
  fillConstant(kLeft, 100);
  state->SampleBuffer[0] = 30000;
  state->LevelPkpk = 0;
  state->LevelAve = 1;
  ASSERT_TRUE(cycle());
  EXPECT_EQ(state->PeakToPeak, 100);
  EXPECT_DOUBLE_EQ(state->AveLevel, 50.0);
}

TEST_F(MeasurementCycle, RightChannelSeesNothingOfTheLeftInput) {
  state->RightChannel = 1;
  state->TraditionalMode = 1;
  state->LevelPkpk = 0;
  state->LevelRms = 1;
  fillSine(kLeft, 1000, 10000, 0);
  ASSERT_TRUE(cycle());
  EXPECT_EQ(state->PeakToPeak, 0);
  EXPECT_EQ(state->RmsLevel, 0.0);
  EXPECT_EQ(state->FreqValue, 0.0);
  EXPECT_EQ(panel.shown(E::Label37), ".0");
  EXPECT_EQ(state->LeftSamples[1], state->SampleBuffer[2]);  // the split still takes both

  fillConstant(kRight, -1000);
  ASSERT_TRUE(cycle());
  EXPECT_EQ(state->PeakToPeak, 1000);
}

TEST_F(MeasurementCycle, SplitStaysInsideTheArraysWhateverSplitLengthHolds) {
  state->SampleBuffer[2 * 8190] = 5;
  state->SampleBuffer[2 * 8190 + 1] = 6;
  state->LeftSamples[8191] = 99;
  ASSERT_TRUE(cycle());
  EXPECT_EQ(state->LeftSamples[8190], 5);
  EXPECT_EQ(state->RightSamples[8190], 6);
  EXPECT_EQ(state->LeftSamples[8191], 99);

  state->SampleBuffer[kSampleArraySize - 3] = 7;  // frame 16399, the last that fits
  state->LeftSamples[kSampleArraySize - 1] = 99;
  for (const int32_t length : {std::numeric_limits<int32_t>::max(), 40000, 16385, 3, 0, -4,
                               std::numeric_limits<int32_t>::min()}) {
    state->SplitLength = length;
    EXPECT_TRUE(cycle()) << length;
  }
  EXPECT_EQ(state->LeftSamples[16399], 7);
  EXPECT_EQ(state->LeftSamples[kSampleArraySize - 1], 99);
}

TEST_F(MeasurementCycle, LevelOfTheSelectedTypeOnTheDisplay) {
  struct Case {
    void (*press)(InstrumentState&, WindowServices&);
    int16_t sample;
    const char* text;
    const char* unit;
  };
  const Case cases[] = {
      {pressPkpkKey, 1000, "20.8", "mV"},  // 0.0208125 V
      {pressAveKey, 1000, "20.8", "mV"},   // 0.0208125 V
      {pressRmsKey, 1000, "20.8", "mV"},   // 0.0208094 V
      {pressRmsKey, 10000, "208.1", "mV"}, {pressPkpkKey, 24024, "500.0", "mV"},
  };
  for (const Case& c : cases) {
    state->SampleMax = state->SampleMin = state->HalfSpan = 0;  // fresh seeds
    c.press(*state, panel);
    fillConstant(kLeft, c.sample);
    ASSERT_TRUE(cycle());
    EXPECT_EQ(panel.shown(E::Label37), c.text) << panel.shown(E::Label7) << ' ' << c.sample;
    EXPECT_EQ(panel.shown(E::Label23), c.unit);
    EXPECT_EQ(state->LevelText.view(), c.text);
  }
}

TEST_F(MeasurementCycle, FullScaleSwingReadsInVolts) {
  fillAlternating(kLeft, 32767, -32768);
  ASSERT_TRUE(cycle());
  EXPECT_EQ(state->PeakToPeak, 65535);
  EXPECT_EQ(panel.shown(E::Label37), "1.364");
  EXPECT_EQ(panel.shown(E::Label23), "V");
}

TEST_F(MeasurementCycle, UnitsKeyBeforeTheLevelStepActsOnTheSameCycle) {
  fillConstant(kLeft, 1000);
  panel.atYield[2] = [&] { pressDbvKey(*state, panel); };  // step 17 in FFT mode
  ASSERT_TRUE(cycle());
  EXPECT_EQ(panel.shown(E::Label37), "-33.63");  // 0.0208125 V
  EXPECT_EQ(panel.shown(E::Label23), "dBV");
}

TEST_F(MeasurementCycle, TypeKeyAtTheMidCycleYieldUsesTheSumsOfTheTypeBefore) {
  fillConstant(kLeft, 1000);
  panel.atYield[1] = [&] { pressAveKey(*state, panel); };  // step 11: sums were made for PKPK
  ASSERT_TRUE(cycle());
  EXPECT_EQ(panel.shown(E::Label37), ".0");  // no AVE pass has run yet
  ASSERT_TRUE(cycle());
  EXPECT_EQ(panel.shown(E::Label37), "20.8");
}

TEST_F(MeasurementCycle, SmoothingCountsOneReadingPerCycle) {
  pressSmoothKey(*state, panel);
  fillConstant(kLeft, 24024);  // 0.5 V PKPK in the first cycle
  ASSERT_TRUE(cycle());
  EXPECT_EQ(panel.shown(E::Label37), "500.0");
  fillConstant(kLeft, 0);  // the span halves: 0.25 V
  ASSERT_TRUE(cycle());
  EXPECT_EQ(panel.shown(E::Label37), "375.0");
  EXPECT_EQ(state->SmoothCount, 2);

  // SMOOTH restarted at the yield before the level step: nothing counted for this cycle yet.
  panel.atYield[panel.yieldCount + 2] = [&] { pressDbvKey(*state, panel); };
  ASSERT_TRUE(cycle());
  EXPECT_EQ(panel.shown(E::Label37), "----");
  ASSERT_TRUE(cycle());
  EXPECT_EQ(panel.shown(E::Label37), "-24.08");  // 0.0625 V alone
}

TEST_F(MeasurementCycle, SmoothCountGrowsBeforeTheAveragesYieldPoint) {
  state->SmoothCount = 4;
  ASSERT_TRUE(cycle());
  EXPECT_EQ(state->SmoothCount, 5);
  // The average's yield point is the first of an FFT-mode cycle.
  panel.atYield[panel.yieldCount + 1] = [&] { state->SmoothCount = 0; };  // SMOOTH pressed
  ASSERT_TRUE(cycle());
  EXPECT_EQ(state->SmoothCount, 0);
}

TEST_F(MeasurementCycle, LoweredAveCountKeepsTheSmoothedLevelOfASteadyInput) {
  pressSmoothKey(*state, panel);
  fillConstant(kLeft, 24024);  // 0.5 V PKPK in every cycle
  for (int i = 0; i < 31; ++i) {
    ASSERT_TRUE(cycle());
    ASSERT_EQ(panel.shown(E::Label37), "500.0") << i;
  }
  panel.texts[E::Text2] = "5";
  ASSERT_TRUE(cycle());
  EXPECT_EQ(panel.shown(E::Label37), "500.0");
  EXPECT_EQ(state->SmoothCount, 5);
}

TEST_F(MeasurementCycle, LogLineCarriesThisCyclesReadouts) {
  std::FILE* log = openDueLog();
  panel.clock = {15, 7, 9};
  fillConstant(kLeft, 1000);
  ASSERT_TRUE(cycle());
  EXPECT_EQ(contentsOf(log), panel.shown(E::Label36) + ", 20.8, 3:07:09 p\r\n");
  std::fclose(log);
  state->LogFile = nullptr;
}

TEST_F(MeasurementCycle, NoStepRunsAfterTheProgramEndedAtAYield) {
  struct Case {
    const char* name;
    int16_t traditional;
    int endAtYield;
    bool frequencyShown;
  };
  const Case cases[] = {
      {"traditional, step 7", 1, 1, false},
      {"traditional, step 11", 1, 2, false},
      {"FFT, step 11", 0, 1, false},
      {"FFT, step 17", 0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshState();
    state->TraditionalMode = c.traditional;
    panel = FakeWindowServices();
    panel.texts[E::Text2] = "30";
    panel.texts[E::Text3] = "2";
    panel.atYield[c.endAtYield] = [&] { panel.endProgram(); };
    std::FILE* log = openDueLog();
    fillConstant(kLeft, 1000);

    EXPECT_FALSE(cycle());
    EXPECT_EQ(panel.yieldCount, c.endAtYield);
    EXPECT_EQ(panel.texts.count(E::Label36), c.frequencyShown ? 1u : 0u);
    EXPECT_EQ(panel.texts.count(E::Label37), 0u);
    EXPECT_TRUE(state->LevelText.empty());
    EXPECT_EQ(contentsOf(log), "");
    std::fclose(log);
    state->LogFile = nullptr;
  }
}

TEST_F(MeasurementCycle, ToneInFftMode) {
  BuildWindowTable(*state);
  for (const double phase : {0.0, 0.7, 1.9, 3.0}) {
    fillSine(kLeft, 1000, 10000, phase);
    ASSERT_TRUE(cycle());
    const std::string shown = panel.shown(E::Label36);
    EXPECT_TRUE(shown == "1001.3" || shown == "998.6") << shown << " at phase " << phase;
    EXPECT_EQ(panel.shown(E::Label1), "Hz");
  }
}

TEST_F(MeasurementCycle, ToneInFftModeOnTheRightChannel) {
  BuildWindowTable(*state);
  pressLeftRightKey(*state, panel);
  fillSine(kLeft, 3000, 10000, 0);
  fillSine(kRight, 1000, 10000, 0);
  ASSERT_TRUE(cycle());
  const std::string shown = panel.shown(E::Label36);
  EXPECT_TRUE(shown == "1001.3" || shown == "998.6") << shown;
}

TEST_F(MeasurementCycle, ToneInTraditionalMode) {
  state->TraditionalMode = 1;
  for (const double phase : {0.0, 0.7, 1.9, 3.0}) {
    fillSine(kLeft, 1000, 10000, phase);
    ASSERT_TRUE(cycle());
    const std::string shown = panel.shown(E::Label36);
    // 185 or 186 zero crossings in the 4095 signal frames, two changes each: 370 to 372.
    EXPECT_TRUE(shown == "996.2" || shown == "998.8" || shown == "1001.5")
        << shown << " at phase " << phase;
    EXPECT_NEAR(state->LevelValue, 416.2, 0.15) << phase;  // mV, PKPK of a peak near 10000
  }
  EXPECT_EQ(panel.yieldCount, 12);  // three yield points per cycle
}

}  // namespace
