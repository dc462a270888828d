#include "datalog/log_time_text.h"

#include <gtest/gtest.h>

namespace {

TEST(LogTimeText, WritesTwelveHourTimeWithTwelveAfterMidnightAndNoon) {
  const struct {
    TimeOfDay time;
    const char* text;
  } cases[] = {
      {{0, 0, 5}, "12:00:05 a"},    {{0, 59, 59}, "12:59:59 a"},  {{1, 2, 3}, "1:02:03 a"},
      {{9, 5, 0}, "9:05:00 a"},     {{10, 0, 0}, "10:00:00 a"},   {{11, 59, 59}, "11:59:59 a"},
      {{12, 0, 0}, "12:00:00 p"},   {{13, 0, 0}, "1:00:00 p"},    {{15, 7, 9}, "3:07:09 p"},
      {{15, 30, 0}, "3:30:00 p"},   {{22, 10, 10}, "10:10:10 p"}, {{23, 59, 59}, "11:59:59 p"},
      {{24, 60, -1}, "12:00:59 a"},  // a clock out of range still gives a time of day
  };
  for (const auto& c : cases) {
    EXPECT_EQ(logTimeText(c.time).view(), c.text)
        << c.time.hour << ":" << c.time.minute << ":" << c.time.second;
  }
}

}  // namespace
