// The real command's high-resolution frequency on tones that sox makes: the digits of each gate,
// the period, and the sound card's clock error measured against a reference tone.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "measure/measure_command.h"

namespace {

// A stereo 16-bit tone of `hertz` (decimals as sox takes them) at half scale, `seconds` long.
std::string soxTone(const TempFolder& folder, const std::string& hertz, double seconds) {
  const std::string path = folder.file("tone-" + hertz + ".wav");
  const std::string command = "sox -n -r 44100 -c 2 -b 16 " + shellQuoted(path) + " synth " +
                              std::to_string(seconds) + " sine " + hertz + " vol 0.5";
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << "sox failed: " << command;
  return path;
}

std::string lastFrequency(const CommandResult& r) {
  const auto lines = r.lines();
  return lines.empty() ? std::string() : fields(lines.back())[0];
}

TEST(HighResolutionCommand, PrintsTheReadingWithTheGatesDigits) {
  TempFolder folder;
  const std::string tone = soxTone(folder, "1000.1234", 1.5);
  struct Case {
    std::vector<std::string> options;
    std::string reading;
  };
  const Case cases[] = {
      {{"--hires"}, "1000.1234"},
      {{"--hires", "--gate", "0.1"}, "1000.123"},
      {{"--hires", "--gate=1"}, "1000.1234"},
      {{"--hires", "--period"}, "999.87662"},               // microseconds from 1000 Hz on
      {{"--hires", "--timebase-ppm", "100"}, "1000.2234"},  // a clock 100 ppm fast reads low
      {{}, "1001.3"},                                       // the counter's own FFT reading
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--no-header", tone});
    const CommandResult r = runMeasure(args, folder);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(lastFrequency(r), c.reading) << args[0];
  }
}

// Until the 10 s gate has filled, a reading shows only the digits its samples support.
TEST(HighResolutionCommand, DigitsGrowAsTheGateFills) {
  TempFolder folder;
  const std::string tone = soxTone(folder, "1000.1234", 1.5);
  const CommandResult r = runMeasure({"--hires", "--gate", "10", "--no-header", tone}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.lines();
  ASSERT_GE(lines.size(), 15u);
  EXPECT_EQ(fields(lines[0])[0], "1000.123");    // 0.09 s of sound: 7 digits
  EXPECT_EQ(fields(lines[5])[0], "1000.123");    // 0.56 s
  EXPECT_EQ(fields(lines[10])[0], "1000.1234");  // 1.0 s: 8 digits
  EXPECT_EQ(fields(lines[14])[0], "1000.1234");  // 1.4 s; 9 digits need 7.5 s
}

// A reference tone 50 ppm above (below) its stated 1000 Hz reads as a clock 50 ppm slow
// (fast); corrected by the error as the calibration prints it, the tone reads its stated
// frequency.
TEST(HighResolutionCommand, CalibratesTheTimebaseAgainstAReference) {
  TempFolder folder;
  struct Case {
    std::string hertz;
    std::string printed;
  };
  for (const Case& c : {Case{"1000.05", "-50.00"}, Case{"999.95", "+50.00"}}) {
    const std::string tone = soxTone(folder, c.hertz, 1.5);
    const CommandResult calibration = runMeasure({"--calibrate-timebase", "1000", tone}, folder);
    ASSERT_EQ(calibration.exitCode, 0) << calibration.err;
    EXPECT_EQ(calibration.out, "clock error " + c.printed + " ppm\n");

    const std::string ppm = calibration.out.substr(12, calibration.out.size() - 12 - 5);
    const CommandResult corrected =
        runMeasure({"--hires", "--timebase-ppm", ppm, "--no-header", tone}, folder);
    ASSERT_EQ(corrected.exitCode, 0) << corrected.err;
    EXPECT_EQ(lastFrequency(corrected), "1000.0000") << ppm;
  }
}

TEST(HighResolutionCommand, CalibrationRefusesNoToneAndAnUnlikelyError) {
  TempFolder folder;
  const std::string silence = folder.file("silence.wav");
  ASSERT_EQ(
      std::system(("sox -n -r 44100 -c 2 -b 16 " + shellQuoted(silence) + " trim 0 1.5").c_str()),
      0);
  const std::string tone = soxTone(folder, "1000", 1.5);
  struct Case {
    std::string input;
    std::string reference;
    std::string says;
  };
  const Case cases[] = {
      {silence, "1000", "no steady tone"},
      {tone, "1001.5", "more than 1000 ppm"},
  };
  for (const Case& c : cases) {
    const CommandResult r = runMeasure({"--calibrate-timebase", c.reference, c.input}, folder);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

// The numeric columns of csv and json carry what the display shows: with --hires, the
// high-resolution frequency and its period, not the FFT counter's 1001.27 Hz, followed by the
// reading's standard uncertainty as frequency and period; without it the columns stay as they
// were.
TEST(HighResolutionCommand, CsvAndJsonCarryTheHighResolutionReadingAndItsUncertainty) {
  TempFolder folder;
  const std::string tone = soxTone(folder, "1000.1234", 1.5);
  const CommandResult csv = runMeasure({"--hires", "--format", "csv", tone}, folder);
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const auto lines = csv.lines();
  ASSERT_GE(lines.size(), 10u);
  EXPECT_TRUE(lines[0].ends_with(",frequency_uncertainty_hz,period_uncertainty_s")) << lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> column;
    std::stringstream in(lines[i]);
    for (std::string field; std::getline(in, field, ',');) column.push_back(field);
    ASSERT_GE(column.size(), 6u) << lines[i];
    ASSERT_FALSE(column[1].empty()) << lines[i];  // a tone from the first buffer on
    EXPECT_NEAR(std::stod(column[1]), 1000.1234, 2e-3) << lines[i];
    EXPECT_NEAR(std::stod(column[2]), 1 / std::stod(column[1]), 1e-15) << lines[i];
    EXPECT_NEAR(std::stod(column[5]), std::stod(column[1]), 1e-3) << "the text column agrees";
  }
  const std::string last = lines.back();
  const std::size_t cut = last.rfind(',', last.rfind(',') - 1);
  const double hertz = std::stod(last.substr(cut + 1));
  const double seconds = std::stod(last.substr(last.rfind(',') + 1));
  const double shown = std::stod(last.substr(last.find(',') + 1));
  EXPECT_NEAR(shown, 1000.1234, 1e-4) << last;
  EXPECT_GT(hertz, 0);
  EXPECT_LT(hertz, 1e-4);  // a clean 16-bit tone over a full 1 s gate
  EXPECT_NEAR(seconds, hertz / (1000.1234 * 1000.1234), 1e-3 * seconds);

  const CommandResult json = runMeasure({"--hires", "--format", "json", tone}, folder);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto lastLine = nlohmann::json::parse(json.lines().back());
  EXPECT_NEAR(lastLine.at("frequency_hz").get<double>(), 1000.1234, 2e-4);
  EXPECT_NEAR(lastLine.at("period_s").get<double>(), 1 / 1000.1234, 1e-9);
  EXPECT_TRUE(lastLine.contains("frequency_uncertainty_hz"));
  EXPECT_TRUE(lastLine.contains("period_uncertainty_s"));

  const CommandResult plain = runMeasure({"--format", "csv", tone}, folder);
  EXPECT_EQ(plain.out.find("uncertainty"), std::string::npos);
}

}  // namespace
