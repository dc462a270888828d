#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "counter/counter_keys.h"
#include "counter/frequency_steps.h"
#include "support/fake_window_services.h"

namespace {

// The averaging step from the start of capture (sum and count 0, lamp dull red), with the AVE
// COUNT box holding a chosen text.
class FrequencyAverage : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.setText(PanelElement::Text2, "30");
    panel.setBackColor(PanelElement::Label2, kLampDullRed);
  }

  void setAveCountText(const std::string& text) { panel.setText(PanelElement::Text2, text); }

  // One cycle's averaging of the reading; returns the lamp colour after it.
  int32_t cycle(double reading) {
    state->FreqValue = reading;
    EXPECT_TRUE(averageFrequency(*state, panel));
    return panel.backColor(PanelElement::Label2);
  }

  void cycles(int n, double reading) {
    for (int i = 0; i < n; ++i) cycle(reading);
  }

  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  FakeWindowServices panel;
};

TEST_F(FrequencyAverage, ReadsAveCountFromTheBox) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const Case cases[] = {{"30", 30},   {"2.5", 2},  {"3.5", 4},    {"1e3", 1000}, {"1000", 1000},
                        {"1", 1},     {"abc", 30}, {"", 30},      {"0", 30},     {"-5", 30},
                        {"1001", 30}, {"0.4", 30}, {"12abc", 12}, {" 1 2 ", 12}, {"1e400", 7}};
  for (const Case& c : cases) {
    state->AveCount = 7;
    setAveCountText(c.text);
    cycle(1000);
    EXPECT_EQ(state->AveCount, c.expected) << "'" << c.text << "'";
    EXPECT_EQ(panel.shown(PanelElement::Text2), c.text) << "the box is never corrected";
  }
}

TEST_F(FrequencyAverage, AveragesTheLastAveCountReadings) {
  setAveCountText("3");
  const double readings[] = {1000, 1001, 1002, 1003, 1004};
  const double averages[] = {1000, 1000.5, 1001, 1002, 1003};
  for (int i = 0; i < 5; ++i) {
    cycle(readings[i]);
    EXPECT_DOUBLE_EQ(state->FreqAverage, averages[i]) << "cycle " << i + 1;
    EXPECT_EQ(state->FreqCount, std::min(i + 1, 3));
  }
}

// Five steady cycles at A, then the reading: a restart leaves the average equal to the reading.
TEST_F(FrequencyAverage, AutolockRestartsWhenTheFrequencyLeavesItsBand) {
  struct Case {
    double average, reading;
    bool restarts;
  };
  const Case cases[] = {
      {1000, 1015, true},                               // 1.5 % above 990 Hz
      {1000, 1.01 * 1000, false},                       // on the 1 % bound
      {1000, std::nextafter(1.01 * 1000, 2000), true},  // just beyond it
      {1005, 990, false},                               // exactly 990 Hz falls under the 5 % band
      {1005, 990.5, true},
      {500, 520, false},  // 4 % above 300 Hz
      {500, 530, true},
      {100, 108, false},  // 8 % above 80 Hz
      {100, 111, true},
      {50, 59, false},  // 18 %
      {50, 61, true},   // 22 %
  };
  for (const Case& c : cases) {
    state = std::make_unique<InstrumentState>();
    cycles(5, c.average);
    ASSERT_DOUBLE_EQ(state->FreqAverage, c.average);
    panel.setBackColor(PanelElement::Label2, kLampBlack);
    cycle(c.reading);
    const bool restarted = state->FreqCount == 1;
    EXPECT_EQ(restarted, c.restarts) << c.average << " -> " << c.reading;
    EXPECT_EQ(panel.backColor(PanelElement::Label2) == kLampDullRed, c.restarts);
    if (c.restarts) {
      EXPECT_EQ(state->FreqAverage, c.reading);
    }
  }
}

TEST_F(FrequencyAverage, LockKeepsTheAverageThroughJumps) {
  state->LockOn = 1;
  cycles(5, 1000);
  cycle(2000);
  EXPECT_EQ(state->FreqCount, 6);
  EXPECT_DOUBLE_EQ(state->FreqAverage, 7000.0 / 6);
}

// Readings that are not exact in binary must leave the sum without a trace: once the window holds
// only silence the average is exactly 0, so a period readout shows no value rather than a huge
// number.
TEST_F(FrequencyAverage, AWindowOfSilenceAveragesExactlyZero) {
  state->LockOn = 1;
  setAveCountText("7");
  const double readings[] = {1001.2752, 998.5836, 0.1, 1001.5385, 996.1538, 33.3, 1e-3};
  for (double r : readings) cycle(r);
  cycles(7, 0);
  EXPECT_EQ(state->FreqSum, 0.0);
  EXPECT_EQ(state->FreqAverage, 0.0);
}

TEST_F(FrequencyAverage, LampTurnsOrangeWhenTheAverageIsFullWithAveFrOn) {
  setAveCountText("3");
  state->AveFreqOn = 1;
  const double readings[] = {1000, 1000, 1000, 1000, 1000, 1100, 1100, 1100, 1100};
  const int32_t lamps[] = {kLampDullRed, kLampDullRed, kLampDullRed, kLampOrange, kLampOrange,
                           kLampDullRed, kLampDullRed, kLampDullRed, kLampOrange};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(cycle(readings[i]), lamps[i]) << "cycle " << i + 1;

  state = std::make_unique<InstrumentState>();
  panel.setBackColor(PanelElement::Label2, kLampDullRed);
  for (int i = 0; i < 9; ++i) EXPECT_NE(cycle(readings[i]), kLampOrange) << "AVE Fr off";
}

// A new AVE COUNT starts the average afresh, so the sum never holds more readings than the count.
TEST_F(FrequencyAverage, LoweringAveCountKeepsTheAverageOfTheReading) {
  for (const int16_t lock : {0, 1}) {
    state = std::make_unique<InstrumentState>();
    state->LockOn = lock;
    setAveCountText("30");
    cycles(45, 1000);
    setAveCountText("10");
    for (int i = 0; i < 25; ++i) {
      cycle(1000);
      EXPECT_NEAR(state->FreqAverage, 1000, 1e-9) << "lock " << lock << " cycle " << i + 1;
      EXPECT_LE(state->FreqCount, 10);
      EXPECT_GE(state->RingIndex, 1);
      EXPECT_LE(state->RingIndex, 10);
    }
  }
}

TEST_F(FrequencyAverage, FirstCycleOfTheRunHasNoPreviousCountToCompare) {
  state->AveCount = 30;  // as the settings left it
  state->FreqCount = 4;
  state->FreqSum = 4000;
  state->FreqAverage = 1000;
  setAveCountText("10");
  cycle(1000);
  EXPECT_EQ(state->FreqCount, 5);
  EXPECT_EQ(state->PrevAveCount, 10);
}

// AVE Fr pressed at the yield point empties the average: nothing is divided by a count of 0,
// and the next readings average to exactly the input.
TEST_F(FrequencyAverage, AveFrPressedAtTheYieldPointStartsACleanAverage) {
  state->LockOn = 1;
  setAveCountText("5");
  cycles(8, 1000);
  const int yieldOfNextCycle = panel.yieldCount + 1;
  panel.atYield[yieldOfNextCycle] = [&] { pressAveFrKey(*state, panel); };
  cycle(1000);
  EXPECT_EQ(state->FreqCount, 0);
  EXPECT_EQ(state->FreqAverage, 1000);
  for (int i = 0; i < 12; ++i) {
    cycle(1000);
    EXPECT_DOUBLE_EQ(state->FreqAverage, 1000) << "cycle " << i + 1 << " after the press";
  }
}

TEST_F(FrequencyAverage, EndOfProgramAtTheYieldPointStopsTheStep) {
  cycles(3, 1000);
  const double sum = state->FreqSum;
  panel.atYield[panel.yieldCount + 1] = [&] { panel.endProgram(); };
  state->FreqValue = 2000;
  EXPECT_FALSE(averageFrequency(*state, panel));
  EXPECT_EQ(state->FreqSum, sum);
  EXPECT_EQ(state->FreqAverage, 1000);
}

}  // namespace
