#include "counter/counter_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "support/fake_window_services.h"

namespace {

using Key = std::function<void(InstrumentState&, WindowServices&)>;

TEST(CounterKeys, ModeKeysSetTheCountingModeAndCaption) {
  struct Case {
    const char* name;
    std::vector<Key> presses;
    int16_t traditional, lowFreq;
    const char* caption;
  };
  const Case cases[] = {
      {"FFT", {pressFftKey}, 0, 0, "FFT"},
      {"LF", {pressLfKey}, 0, 1, "Low Freq."},
      {"LF twice goes to traditional", {pressLfKey, pressLfKey}, 1, 0, "Traditional"},
      {"Trad.", {pressTraditionalKey}, 1, 0, "Traditional"},
      {"LF then FFT", {pressLfKey, pressFftKey}, 0, 0, "FFT"},
      {"LF then Trad.", {pressLfKey, pressTraditionalKey}, 1, 0, "Traditional"},
      {"Trad. then LF", {pressTraditionalKey, pressLfKey}, 0, 1, "Low Freq."},
  };
  for (const Case& c : cases) {
    auto state = std::make_unique<InstrumentState>();
    FakeWindowServices panel;
    for (const Key& press : c.presses) press(*state, panel);
    EXPECT_EQ(state->TraditionalMode, c.traditional) << c.name;
    EXPECT_EQ(state->LowFreqMode, c.lowFreq) << c.name;
    EXPECT_EQ(panel.shown(PanelElement::Label5), c.caption) << c.name;
  }
}

TEST(CounterKeys, ToggleKeysSwitchTheirSettingAndIndicator) {
  auto state = std::make_unique<InstrumentState>();
  FakeWindowServices panel;
  for (const int16_t on : {1, 0}) {
    pressHzMsKey(*state, panel);
    EXPECT_EQ(state->PeriodMode, on);
    EXPECT_EQ(panel.shown(PanelElement::Label1), on ? "ms" : "Hz");

    pressLockKey(*state, panel);
    EXPECT_EQ(state->LockOn, on);
    EXPECT_EQ(panel.isVisible(PanelElement::Label6), on == 1);

    pressIntegerReadoutKey(*state);
    EXPECT_EQ(state->IntegerReadout, on);
  }
  EXPECT_EQ(panel.texts.size(), 1u) << "only the unit caption changes at once";
}

TEST(CounterKeys, AveFrRestartsTheAverageEitherWay) {
  auto state = std::make_unique<InstrumentState>();
  FakeWindowServices panel;
  panel.setBackColor(PanelElement::Label2, kLampOrange);
  state->RingIndex = 7;
  state->FreqRing[7] = 1000;
  state->FreqAverage = 1000;
  for (const int16_t on : {1, 0}) {
    state->FreqSum = 5000;
    state->FreqCount = 5;
    pressAveFrKey(*state, panel);
    EXPECT_EQ(state->AveFreqOn, on);
    EXPECT_EQ(panel.isVisible(PanelElement::Label34), on == 1);
    EXPECT_EQ(state->FreqSum, 0);
    EXPECT_EQ(state->FreqCount, 0);
    EXPECT_EQ(state->FreqAverage, 1000);
    EXPECT_EQ(state->RingIndex, 7);
    EXPECT_EQ(state->FreqRing[7], 1000);
    EXPECT_EQ(panel.backColor(PanelElement::Label2), kLampOrange);
  }
}

}  // namespace
