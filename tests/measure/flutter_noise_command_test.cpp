#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "measure_command.h"
#include "sound_files.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// A 3150 Hz test tone at half scale, 1.5 % fast, its speed varying +-0.1 % at 4 Hz.
double modulatedTestTone(int64_t frame, int) {
  const double t = static_cast<double>(frame) / 48000;
  const double mean = 3150 * 1.015;
  const double cycles = mean * t + mean * 0.001 * (1 - std::cos(kTwoPi * 4 * t)) / (kTwoPi * 4);
  return 0.5 * std::sin(kTwoPi * (cycles - std::floor(cycles)));
}

// The fields of a csv row (none of them quoted here).
std::vector<std::string> csvFields(const std::string& row) {
  std::vector<std::string> result(1);
  for (const char c : row) {
    if (c == ',') {
      result.emplace_back();
    } else {
      result.back() += c;
    }
  }
  return result;
}

TEST(FlutterNoiseCommand, CsvAndJsonColumnsReadTheTestTone) {
  TempFolder folder;
  const std::string path = folder.file("flutter.wav");
  writeSoundFile(path, 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000 * 6, modulatedTestTone);
  const CommandResult csv = runMeasure({"--flutter", "--noise", "--format", "csv", path}, folder);
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const auto lines = csv.lines();
  ASSERT_GT(lines.size(), 3u);
  const std::string header = lines[0];
  EXPECT_NE(header.find(",flutter_weighted_peak_percent,flutter_unweighted_peak_percent,"
                        "flutter_weighted_rms_percent,drift_percent,speed_error_percent,"
                        "mean_frequency_hz,noise_dbfs,noise_a_dbfs,noise_468_dbfs"),
            std::string::npos)
      << header;
  // The first cycles hold too little of the tone for a flutter reading: empty columns.
  const auto first = csvFields(lines[1]);
  const auto last = csvFields(lines.back());
  ASSERT_EQ(first.size(), last.size());
  const std::size_t n = last.size();
  EXPECT_EQ(first[n - 9], "");
  EXPECT_NEAR(std::stod(last[n - 9]), 0.1, 0.002);
  EXPECT_NEAR(std::stod(last[n - 8]), 0.1, 0.002);
  EXPECT_NEAR(std::stod(last[n - 7]), 0.1 / std::sqrt(2.0), 0.002);
  EXPECT_NEAR(std::stod(last[n - 5]), 1.5, 0.001);
  EXPECT_NEAR(std::stod(last[n - 4]), 3150 * 1.015, 0.01);
  EXPECT_NEAR(std::stod(last[n - 3]), -6.02, 0.05);

  const CommandResult json =
      runMeasure({"--flutter", "--flutter-tone", "3000", "--format", "json", path}, folder);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto object = nlohmann::json::parse(json.lines().back());
  // Against a 3 kHz test tone the same tone is 6.575 % fast.
  EXPECT_NEAR(object["speed_error_percent"].get<double>(), 6.575, 0.002);
  EXPECT_TRUE(
      nlohmann::json::parse(json.lines().front())["flutter_weighted_peak_percent"].is_null());
}

TEST(FlutterNoiseCommand, TextColumnsAndWrongCommandLines) {
  TempFolder folder;
  const std::string path = folder.file("silence.wav");
  writeSoundFile(path, 44100, 2, kWav16, 4 * kBuffer, [](int64_t, int) { return 0.0; });
  const CommandResult r = runMeasure({"--flutter", path}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.lines()[0],
            "Frequency, Level, Time, Flutter W pk %, Flutter pk %, Flutter W rms %, Drift %, "
            "Speed error %, Tone Hz");
  EXPECT_NE(r.lines()[1].find(", ----, ----, ----, ----, ----, ----"), std::string::npos);
  for (const auto& args : {std::vector<std::string>{"--flutter-tone", "3150", path},
                           std::vector<std::string>{"--flutter", "--flutter-tone", "999", path},
                           std::vector<std::string>{"--flutter", "--flutter-tone", "x", path}}) {
    EXPECT_EQ(runMeasure(args, folder).exitCode, 2);
  }
}

}  // namespace
