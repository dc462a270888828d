#include "core/axis_ticks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using Labels = std::vector<std::string>;

TEST(AxisTicks, LinearAxesGetRoundOneTwoFiveSteps) {
  struct Case {
    double low, high;
    int most;
    Labels labels;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      // A counter reading that wanders by a few hundredths around 1 kHz.
      {999.974, 1000.005, 6, {"999.98", "999.99", "1000.00"}},
      // The trend's time axis over 10 s, and over a span the fold cut unevenly.
      {-10, 0, 6, {"-10", "-8", "-6", "-4", "-2", "0"}},
      {-9.93814, 0, 6, {"-8", "-6", "-4", "-2", "0"}},
      // Zero inside the range is "0.0", never "-0.0".
      {-0.25, 0.35, 7, {"-0.2", "-0.1", "0.0", "0.1", "0.2", "0.3"}},
      {-170, -10, 9, {"-160", "-140", "-120", "-100", "-80", "-60", "-40", "-20"}},
      {0.6823, 0.6825, 5, {"0.68230", "0.68235", "0.68240", "0.68245", "0.68250"}},
      {0, 24, 6, {"0", "5", "10", "15", "20"}},
      {1e6, 3e6, 3, {"1000000", "2000000", "3000000"}},
      // At least two ticks are allowed, whatever is asked.
      {0, 1, 1, {"0", "1"}},
      // Nothing to tick.
      {5, 5, 6, {}},
      {5, 1, 6, {}},
      {nan, 1, 6, {}},
      {0, std::numeric_limits<double>::infinity(), 6, {}},
  };
  for (const Case& c : cases) {
    const LinearTicks ticks = linearTicks(c.low, c.high, c.most);
    EXPECT_EQ(linearTickLabels(ticks), c.labels) << c.low << " .. " << c.high;
    EXPECT_LE(ticks.count, std::max(c.most, 2)) << c.low << " .. " << c.high;
  }
}

TEST(AxisTicks, LogFrequencyAxesLabelEachDecadesOneTwoFive) {
  struct Case {
    double low, high;
    Labels labels;
  };
  const Case cases[] = {
      {20, 20000, {"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"}},
      {10, 22050, {"10", "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"}},
      {10, 5512.5, {"10", "20", "50", "100", "200", "500", "1k", "2k", "5k"}},
      {1.5, 4, {"2"}},
      {0, 100, {}},
      {100, 10, {}},
  };
  for (const Case& c : cases) {
    Labels labels;
    for (const double hertz : logFrequencyTicks(c.low, c.high)) {
      labels.push_back(frequencyTickLabel(hertz));
    }
    EXPECT_EQ(labels, c.labels) << c.low << " .. " << c.high;
  }
  EXPECT_EQ(frequencyTickLabel(2500), "2.5k");
}

}  // namespace
