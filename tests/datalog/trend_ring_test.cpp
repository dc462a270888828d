#include "datalog/trend_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/readout_pattern.h"
#include "datalog/cycle_trend_reading.h"
#include "datalog/trend_csv.h"
#include "support/temp_folder.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kHour = 3600;

// 25 hours at ten readings a second: 1000 Hz and 1 V with a small ripple, a low spike in the
// first hour (which a 24-hour span no longer shows) and a high spike at hour 3.
class DayOfReadings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ring = std::make_unique<TrendRing>();
    bytesWhenEmpty = ring->memoryBytes();
    for (int64_t i = 0; i < static_cast<int64_t>(25 * kHour * 10); ++i) {
      const double t = static_cast<double>(i) / 10;
      double hertz = 1000 + 0.001 * static_cast<double>(i % 7);
      if (i == static_cast<int64_t>(0.5 * kHour * 10)) hertz = 5;
      if (i == static_cast<int64_t>(3 * kHour * 10)) hertz = 2000;
      ring->add({t, hertz, 1.0 + 0.01 * static_cast<double>(i % 3)});
    }
  }
  static void TearDownTestSuite() { ring.reset(); }

  static inline std::unique_ptr<TrendRing> ring;
  static inline std::size_t bytesWhenEmpty = 0;
};

TEST_F(DayOfReadings, MemoryIsCappedAndNeverGrows) {
  EXPECT_EQ(ring->memoryBytes(), bytesWhenEmpty);
  EXPECT_LT(ring->memoryBytes(), 32u * 1024 * 1024);
}

// Long spans come as min/max per time step: the spike of one reading survives the folding,
// and what lies before the span does not show.
TEST_F(DayOfReadings, LongSpansKeepExtremesOfEveryStep) {
  struct Case {
    double span;
    double highest;
    int spikes;
  };
  // 6 h: the steps of seconds, from hour 19; 23 and 24 h: the steps of minutes, from hour 2 or 1.
  for (const Case c :
       {Case{24 * kHour, 2000, 1}, Case{23 * kHour, 2000, 1}, Case{6 * kHour, 1000.006, 0}}) {
    const double span = c.span;
    const TrendStep s = ring->summary(span);
    EXPECT_EQ(s.hertz.max, c.highest) << span;
    EXPECT_EQ(s.hertz.min, 1000) << span;
    EXPECT_NEAR(s.volts.mean, 1.01, 1e-6) << span;
    EXPECT_NEAR(static_cast<double>(s.hertz.count), span * 10, 600) << span;

    std::vector<TrendStep> columns(800);
    EXPECT_EQ(ring->fold(span, columns), columns.size()) << span;
    int spikes = 0;
    for (const TrendStep& column : columns) spikes += column.hertz.max == 2000 ? 1 : 0;
    EXPECT_EQ(spikes, c.spikes) << span;
  }
}

TEST_F(DayOfReadings, ShortSpansComeReadingByReading) {
  int steps = 0;
  ring->forEachStep(10, [&steps](const TrendStep& step) {
    EXPECT_EQ(step.stepSeconds, 0);
    ++steps;
  });
  EXPECT_EQ(steps, 101);  // both ends of the ten seconds
  const TrendStep hour = ring->summary(kHour);
  EXPECT_NEAR(hour.hertz.mean, 1000.003, 1e-5);
  EXPECT_NEAR(hour.hertz.standardDeviation(), 0.002, 1e-5);  // ripple 0..6 mHz, uniform
}

TEST_F(DayOfReadings, LongSpanCsvHasOneRowPerStep) {
  TempFolder folder;
  const std::string path = folder.file("day.csv");
  std::FILE* out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(writeTrendCsv(*ring, 24 * kHour, out));
  std::fclose(out);
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line,
            "time_s,step_s,frequency_min_hz,frequency_max_hz,frequency_mean_hz,level_min_v,"
            "level_max_v,level_mean_v");
  int rows = 0;
  double highest = 0;
  while (std::getline(in, line)) {
    ++rows;
    std::stringstream fields(line);
    std::string time, step, fmin, fmax;
    std::getline(fields, time, ',');
    std::getline(fields, step, ',');
    std::getline(fields, fmin, ',');
    std::getline(fields, fmax, ',');
    EXPECT_EQ(step, "60");
    highest = std::max(highest, std::stod(fmax));
  }
  EXPECT_NEAR(rows, 1440, 1);
  EXPECT_EQ(highest, 2000);
}

// A step keeps the widest uncertainty of its readings, at every store; none stated is none.
TEST(TrendRing, StepsKeepTheWidestUncertainty) {
  auto ring = std::make_unique<TrendRing>();
  ring->add({0.0, 1000, 1, 2e-3});
  ring->add({0.1, 1000, 1, kNaN});
  ring->add({0.2, 1000, 1, 5e-3});
  ring->add({1.5, 1000, 1, 1e-3});
  ring->add({2.5, 1000, 1, 0});
  EXPECT_EQ(ring->summary(10).hertzUncertainty, 5e-3);
  for (const double span : {10.0, 7200.0, 86400.0}) {  // single readings, seconds, minutes
    std::vector<double> widest;
    ring->forEachStep(span,
                      [&](const TrendStep& step) { widest.push_back(step.hertzUncertainty); });
    EXPECT_EQ(*std::max_element(widest.begin(), widest.end()), 5e-3) << span;
    EXPECT_EQ(widest.back(), span == 86400.0 ? 5e-3 : 0) << span;  // the last reading's own
  }
  std::vector<TrendStep> columns(3);  // from -0.5 s, a second each
  ring->fold(3, columns);
  EXPECT_EQ(columns[0].hertzUncertainty, 5e-3);
  EXPECT_EQ(columns[1].hertzUncertainty, 0);
  EXPECT_EQ(columns[2].hertzUncertainty, 1e-3);
}

// Readings without a number are left out of every figure; a step without any has none.
TEST(TrendRing, ReadingsWithoutNumbersAreNotCounted) {
  auto ring = std::make_unique<TrendRing>();
  ring->add({0.0, 1000, kNaN});
  ring->add({0.1, kNaN, 2.0});
  ring->add({0.2, 1002, 4.0});
  ring->add({kNaN, 9999, 9999});  // no time: dropped
  ring->add({0.1, 1004, kNaN});   // earlier than the last: taken at 0.2
  const TrendStep s = ring->summary(10);
  EXPECT_EQ(s.hertz.count, 3);
  EXPECT_EQ(s.hertz.mean, 1002);
  EXPECT_NEAR(s.hertz.standardDeviation(), std::sqrt(8.0 / 3), 1e-12);
  EXPECT_EQ(s.volts.count, 2);
  EXPECT_EQ(s.volts.min, 2);
  EXPECT_EQ(s.volts.max, 4);
  EXPECT_EQ(ring->lastSeconds(), 0.2);
}

TEST(TrendRing, ShortSpanCsvIsWrittenAndReadBack) {
  auto ring = std::make_unique<TrendRing>();
  ring->add({1.0, 1000.25, 0.5});
  ring->add({1.1, kNaN, 0.25});
  TempFolder folder;
  const std::string path = folder.file("short.csv");
  std::FILE* out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(writeTrendCsv(*ring, 10, out));
  std::fclose(out);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "time_s,frequency_hz,level_v\n1.000,1000.25,0.5\n1.100,,0.25\n");
}

TEST(TrendRing, EmptyRingFoldsToNothing) {
  auto ring = std::make_unique<TrendRing>();
  std::vector<TrendStep> columns(10);
  EXPECT_EQ(ring->fold(10, columns), 0u);
  EXPECT_EQ(ring->summary(10).hertz.count, 0);
  EXPECT_EQ(ring->fold(0, columns), 0u);
}

TEST(CycleTrendReading, ReadsWhatTheReadoutsShow) {
  auto state = std::make_unique<InstrumentState>();
  state->FreqValue = 1000;
  state->FreqAverage = 999;
  state->FreqText.assign("1000.0");
  state->LevelVolts = 0.5;
  state->LevelText.assign("500.0");
  EXPECT_EQ(cycleTrendReading(*state, 3).hertz, 1000);
  state->AveFreqOn = 1;
  state->CalOn = 1;
  state->CalReference = 0.25;
  const TrendReading averaged = cycleTrendReading(*state, 3);
  EXPECT_EQ(averaged.hertz, 999);
  EXPECT_EQ(averaged.volts, 2);
  EXPECT_EQ(averaged.seconds, 3);
  state->FreqText.assign(kNoReadingText);
  state->CalReference = 0;  // CAL pressed with no level
  const TrendReading none = cycleTrendReading(*state, 3);
  EXPECT_TRUE(std::isnan(none.hertz));
  EXPECT_TRUE(std::isnan(none.volts));
}

// Sets the time zone for one test and gives back the old one afterwards.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(TrendRing, CsvGivesEachRowsTimeOfDayWithItsZone) {
  const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  // 2026-12-13 14:07:09.25 UTC: winter, one hour ahead.
  constexpr double kStart = 1797170829.25;
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {kStart, "2026-12-13T15:07:09.250+01:00"},
      {kStart + 0.7499, "2026-12-13T15:07:10.000+01:00"},
      {kStart - 0.25 + 0.9996, "2026-12-13T15:07:10.000+01:00"},
      {1782900000.0, "2026-07-01T12:00:00.000+02:00"},  // summer time
      {std::numeric_limits<double>::quiet_NaN(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(isoLocalTime(c.seconds), c.text) << c.seconds;

  auto ring = std::make_unique<TrendRing>();
  ring->add({1.0, 1000.25, 0.5});
  TempFolder folder;
  const std::string path = folder.file("clock.csv");
  std::FILE* out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(writeTrendCsv(*ring, 10, out, kStart));
  std::fclose(out);
  EXPECT_EQ(readFileBytes(path),
            "time_s,local_time,frequency_hz,level_v\n"
            "1.000,2026-12-13T15:07:10.250+01:00,1000.25,0.5\n");
}

}  // namespace
