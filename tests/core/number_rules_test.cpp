/*
 * Checks three groups of number rules, each driven by a case table: reading the longest leading
 * number from text, rounding a double to a 32- or 16-bit integer, and writing a real or an integer
 * as text. Each failing expectation streams the input that caused it.
 */
#include "core/number_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct TextCase {
  const char* text;
  double value;
};

// Blanks, tabs and line feeds inside a number are skipped, so "1 2" reads 12 and "1 e 2" reads
// 100, but a carriage return stops the read and "\r5" gives 0. Text with no number still gives a
// value of 0, and 1e-400 underflows to 0.
TEST(TextToNumber, ReadsTheLongestLeadingNumber) {
  const TextCase cases[] = {
      {"30", 30},     {"2.5", 2.5},  {"1e3", 1000}, {"12abc", 12},  {"abc", 0},
      {"", 0},        {"-5", -5},    {"+7", 7},     {" 7 x", 7},    {"1 2", 12},
      {"\t1\n0", 10}, {".5", 0.5},   {"5.", 5},     {".", 0},       {"-", 0},
      {"1.2.3", 1.2}, {"1e", 1},     {"1e+", 1},    {"2E-2", 0.02}, {"1 e 2", 100},
      {"0.99", 0.99}, {"1e-400", 0}, {"--1", 0},    {"\r5", 0},     {"e5", 0},
  };
  for (const auto& c : cases) {
    const auto value = textToNumber(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
  }
}

// Only a number past the double range comes back with no value.
TEST(TextToNumber, RefusesANumberTooLargeForADouble) {
  EXPECT_FALSE(textToNumber("1e400").has_value());
  EXPECT_FALSE(textToNumber("-9e999").has_value());
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. NaN, infinity and anything past
// the target range give no value.
TEST(NumberToInteger, RoundsHalvesToEvenAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(toInt32(2.5), 2);
  EXPECT_EQ(toInt32(3.5), 4);
  EXPECT_EQ(toInt32(-2.5), -2);
  EXPECT_EQ(toInt32(2.4999), 2);
  EXPECT_EQ(toInt32(2147483647.0), 2147483647);
  EXPECT_FALSE(toInt32(2147483648.0).has_value());
  EXPECT_FALSE(toInt32(std::nan("")).has_value());
  EXPECT_FALSE(toInt32(std::numeric_limits<double>::infinity()).has_value());
  EXPECT_EQ(toInt16(32767.4), 32767);
  EXPECT_FALSE(toInt16(70000).has_value());
  // -32768.6 rounds to -32769, which is one below the int16 range.
  EXPECT_FALSE(toInt16(-32768.6).has_value());
}

// At most fifteen significant digits, so 1/3 ends after fifteen threes. Very large and very small
// values take an E with a signed exponent, and negative zero is written as 0.
TEST(NumberToText, WritesTheShortestTextOfFifteenDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2, "2"},
      {50, "50"},
      {0.5, "0.5"},
      {-1.25, "-1.25"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {1e-300, "1E-300"},
      {2.5e20, "2.5E+20"},
      {-0.0, "0"},
      {123456789012345.0, "123456789012345"},
      {1001.2752, "1001.2752"},
  };
  for (const auto& c : cases) EXPECT_EQ(realToText(c.value).view(), c.text) << c.value;
  EXPECT_EQ(integerToText(-32768).view(), "-32768");
  EXPECT_EQ(integerToText(0).view(), "0");
}

}  // namespace
