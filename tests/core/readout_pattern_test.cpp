/*
 * Checks formatReadout, which lays out a value as display text by pattern, from whole to three
 * decimals, and refuses values it cannot show. Cases sit on the display's edges: no zero before
 * the point, trailing zeros dropped, a bare point or empty text for zero, and a minus kept on
 * small negatives.
 */
#include "core/readout_pattern.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Case {
  double value;
  ReadoutPattern pattern;
  const char* text;
};

TEST(ReadoutPattern, LaysOutValuesAtTheRoundingSignAndZeroBoundaries) {
  using P = ReadoutPattern;
  // Halves round away from zero: 0.05 gives .1 and -0.915 gives -.92, while Whole turns -2.5 into
  // -3, unlike toInt32's even rounding. Whole drops the sign of a value that rounds to zero, as in
  // -0.4, where the decimal patterns keep "-.".
  const Case cases[] = {
      {1001.2752, P::OneDecimal, "1001.3"},
      {70.04, P::OneDecimal, "70."},
      {99.96, P::OneDecimal, "100."},
      {0.5, P::OneDecimal, ".5"},
      {0, P::OneDecimal, "."},
      {0.04, P::OneDecimal, "."},
      {0.06, P::OneDecimal, ".1"},
      {0.05, P::OneDecimal, ".1"},
      {998.7264, P::TwoDecimals, "998.73"},
      {5.2, P::TwoDecimals, "5.2"},
      {2, P::TwoDecimals, "2."},
      {0.05, P::TwoDecimals, ".05"},
      {0.005, P::TwoDecimals, ".01"},
      {-20, P::TwoDecimals, "-20."},
      {-0.915, P::TwoDecimals, "-.92"},
      {-0.001, P::TwoDecimals, "-."},  // a negative value keeps its sign
      {-0.004, P::TwoDecimals, "-."},
      {-0.04, P::OneDecimal, "-."},
      {-0.4, P::Whole, ""},
      {1.2, P::ThreeDecimals, "1.2"},
      {1.23456, P::ThreeDecimals, "1.235"},
      {0.9995, P::ThreeDecimals, "1."},
      {2.0005, P::ThreeDecimals, "2.001"},
      {1001.2752, P::Whole, "1001"},
      {0, P::Whole, ""},
      {0.5, P::Whole, "1"},
      {0.49, P::Whole, ""},
      {999.5, P::Whole, "1000"},
      {-2.5, P::Whole, "-3"},
      {1.005, P::TwoDecimals, "1.01"},  // 15 digits first: 1.00500000000000 rounds up
      {123456789.987654321, P::OneDecimal, "123456790."},
  };
  // Each failure names the value and the pattern as its enum number.
  for (const auto& c : cases) {
    const auto text = formatReadout(c.value, c.pattern);
    ASSERT_TRUE(text.has_value()) << c.value;
    EXPECT_EQ(text->view(), c.text) << c.value << " pattern " << static_cast<int>(c.pattern);
  }
}

// Infinity and NaN have no readout. 1e300 at three decimals is refused as too long, yet 1e200 as
// Whole is still laid out.
TEST(ReadoutPattern, RefusesValuesWithoutAReadout) {
  EXPECT_FALSE(formatReadout(std::numeric_limits<double>::infinity(), ReadoutPattern::OneDecimal));
  EXPECT_FALSE(formatReadout(std::numeric_limits<double>::quiet_NaN(), ReadoutPattern::Whole));
  EXPECT_FALSE(formatReadout(1e300, ReadoutPattern::ThreeDecimals));  // too long for a display
  EXPECT_TRUE(formatReadout(1e200, ReadoutPattern::Whole).has_value());
}

}  // namespace
