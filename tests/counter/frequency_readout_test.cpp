#include <gtest/gtest.h>

#include <memory>

#include "core/readout_pattern.h"
#include "counter/frequency_steps.h"
#include "support/fake_window_services.h"

namespace {

struct Case {
  double reading;  // FreqValue
  double average;  // FreqAverage
  int16_t aveFreqOn, periodMode, integerReadout;
  const char* text;
  const char* unit;
};

TEST(FrequencyReadout, ComposesTheTextAndUnit) {
  const Case cases[] = {
      {1001.2752, 0, 0, 0, 0, "1001.3", "Hz"},
      {1001.2752, 0, 0, 0, 1, "1001", "Hz"},
      {1001.2752, 0, 0, 1, 0, "998.73", "us"},
      {1001.2752, 0, 0, 1, 1, "999", "us"},
      {998.5836, 0, 0, 1, 0, "1.00", "ms"},
      {500, 0, 0, 1, 0, "2.00", "ms"},
      {1000 / 5.2, 0, 0, 1, 0, "5.20", "ms"},
      {70.04, 0, 0, 0, 0, "70.0", "Hz"},
      {0, 0, 0, 0, 0, ".0", "Hz"},
      {0, 0, 0, 0, 1, "", "Hz"},
      {0, 0.5, 1, 0, 0, ".5", "Hz"},
      {0, 0.5, 1, 0, 1, "1", "Hz"},
      {1005, 995, 1, 1, 0, "1005.03",
       "us"},  // the unit follows the reading, the number the average
      // A period of no frequency has no value: never the last good period.
      {0, 0, 0, 1, 0, "----", "ms"},
      {0, 0, 0, 1, 1, "----", "ms"},
      {1200, 0, 1, 1, 0, "----", "us"},
  };
  for (const Case& c : cases) {
    auto state = std::make_unique<InstrumentState>();
    FakeWindowServices panel;
    state->FreqText.assign("70.3");
    state->FreqValue = c.reading;
    state->FreqAverage = c.average;
    state->AveFreqOn = c.aveFreqOn;
    state->PeriodMode = c.periodMode;
    state->IntegerReadout = c.integerReadout;
    composeFrequencyReadout(*state, panel);
    EXPECT_EQ(state->FreqText.view(), c.text) << c.reading << " / " << c.average;
    EXPECT_EQ(panel.shown(PanelElement::Label1), c.unit) << c.reading << " / " << c.average;
  }
}

}  // namespace
