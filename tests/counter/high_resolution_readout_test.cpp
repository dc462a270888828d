#include "counter/high_resolution_readout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "counter/high_resolution_average.h"
#include "counter/timebase_correction.h"

namespace {

TEST(HighResolutionReadout, ShowsTheDigitsAsked) {
  struct Case {
    double hertz;
    int digits;
    bool period;
    const char* text;  // nullptr: no text
    const char* unit;
  };
  const Case cases[] = {
      {1000.1234, 8, false, "1000.1234", "Hz"},
      {1000.1234, 7, false, "1000.123", "Hz"},
      {1000.1234, 9, false, "1000.12340", "Hz"},
      {20.000012, 8, false, "20.000012", "Hz"},
      {19999.9, 8, false, "19999.900", "Hz"},
      {9999.99996, 8, false, "10000.000", "Hz"},  // rounds up into a fifth whole digit
      {12345678.9, 7, false, "12345679.", "Hz"},  // more whole digits than asked
      {0.5, 3, false, "0.500", "Hz"},
      {1000, 8, true, "1000.0000", "us"},  // the period's unit follows the frequency
      {999.99, 8, true, "1.0000100", "ms"},
      {100, 7, true, "10.00000", "ms"},
      {0, 8, false, nullptr, ""},
      {-5, 8, false, nullptr, ""},
      {std::numeric_limits<double>::infinity(), 8, false, nullptr, ""},
      {std::nan(""), 8, false, nullptr, ""},
      {1000, 0, false, nullptr, ""},
  };
  for (const Case& c : cases) {
    const auto shown = highResolutionText(c.hertz, c.digits, c.period);
    if (c.text == nullptr) {
      EXPECT_FALSE(shown) << c.hertz;
      continue;
    }
    ASSERT_TRUE(shown) << c.hertz;
    EXPECT_EQ(shown->text.view(), c.text) << c.hertz << " with " << c.digits;
    EXPECT_EQ(shown->unit, c.unit) << c.hertz;
  }
}

TEST(HighResolutionReadout, IndicatorNamesTheGate) {
  EXPECT_EQ(highResolutionIndicator(0.1), "HiRes 0.1s");
  EXPECT_EQ(highResolutionIndicator(1), "HiRes 1s");
  EXPECT_EQ(highResolutionIndicator(10), "HiRes 10s");
}

TEST(TimebaseCorrection, ClockErrorAndItsLimits) {
  // A clock 50 ppm fast reads a 1000 Hz tone 50 ppm low.
  const double measured = 1000 / (1 + 50e-6);
  ASSERT_TRUE(clockErrorPpm(measured, 1000));
  EXPECT_NEAR(*clockErrorPpm(measured, 1000), 50, 1e-9);
  EXPECT_NEAR(correctedForClock(measured, 50), 1000, 1e-9);
  EXPECT_NEAR(*clockErrorPpm(1000.1, 1000), -99.99, 0.01);

  EXPECT_TRUE(clockErrorPpm(1000, 1000.999));   // +999 ppm
  EXPECT_FALSE(clockErrorPpm(1000, 1001.001));  // beyond +1000 ppm
  EXPECT_FALSE(clockErrorPpm(1000, 998.9));     // beyond -1000 ppm
  EXPECT_FALSE(clockErrorPpm(0, 1000));
  EXPECT_FALSE(clockErrorPpm(1000, -1000));
  EXPECT_FALSE(clockErrorPpm(1000, std::nan("")));
  EXPECT_FALSE(clockErrorPpm(std::numeric_limits<double>::infinity(), 1000));
}

TEST(HighResolutionAverage, SlidesOverTheCountAndRestarts) {
  HighResolutionAverage average;
  EXPECT_EQ(average.mean(), 0);
  for (const double f : {1.0, 2.0, 3.0, 4.0}) average.add(f, 3, false);
  EXPECT_DOUBLE_EQ(average.mean(), 3.0);  // 2, 3, 4
  average.add(10, 3, true);               // the gate began afresh
  EXPECT_DOUBLE_EQ(average.mean(), 10.0);
  average.add(20, 2, false);  // another count
  EXPECT_DOUBLE_EQ(average.mean(), 20.0);
  average.clear();
  EXPECT_EQ(average.held(), 0);
  average.add(7, 0, false);  // a count out of range holds one reading
  average.add(9, 0, false);
  EXPECT_DOUBLE_EQ(average.mean(), 9.0);
}

}  // namespace
