#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>

#include "measure_command.h"
#include "sound_files.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

double cycles(double hertz, int64_t frame) {
  return std::fmod(hertz * static_cast<double>(frame) / kRate, 1.0);
}

// 1 kHz: the right channel 6 dB under the left, leading it by 30 degrees.
double balancedTone(int64_t frame, int channel) {
  const double phase = 2 * std::numbers::pi * cycles(1000, frame);
  return channel == 0 ? 0.4 * std::cos(phase) : 0.2 * std::cos(phase + std::numbers::pi / 6);
}

TEST(MetersCommand, TwoChannelColumnsReadGainAndPhase) {
  TempFolder folder;
  const std::string path = folder.file("pair.wav");
  writeSoundFile(path, kRate, 2, kFloat, 8 * kBuffer, balancedTone);
  const CommandResult r = runMeasure({"--two-channel", "--format", "json", path}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.lines();
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    const auto j = nlohmann::json::parse(line);
    ASSERT_TRUE(j["gain_db"].is_number()) << line;
    EXPECT_NEAR(j["gain_db"].get<double>(), 20 * std::log10(0.5), 0.001);
    EXPECT_NEAR(j["phase_deg"].get<double>(), 30, 0.005);
    EXPECT_NEAR(j["level_right_v"].get<double>() / j["level_left_v"].get<double>(), 0.5, 1e-4);
    EXPECT_TRUE(j["gain_uncertainty_db"].is_number());
    EXPECT_TRUE(j["phase_uncertainty_deg"].is_number());
  }
  // The text form: the titles, then the figures.
  const CommandResult text = runMeasure({"--two-channel", "--cycles", "2", path}, folder);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.lines().at(0),
            "Frequency, Level, Time, Left V, Right V, Gain dB, Phase deg, u Left V, u Right V, "
            "u Gain dB, u Phase deg");
  EXPECT_EQ(fields(text.lines().at(1)).at(5), "-6.0206");
}

// A mono file feeds both channels alike: said so, and no figures pretend to be a reading.
TEST(MetersCommand, MonoFileIsToldNotRead) {
  TempFolder folder;
  const std::string path = folder.file("mono.wav");
  writeSoundFile(path, kRate, 1, kFloat, 4 * kBuffer, sineTone(1000, kRate));
  const CommandResult r = runMeasure({"--two-channel", "--format", "csv", path}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("two channels: both channels carry the same samples"), std::string::npos)
      << r.err;
  const auto lines = r.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0].find("level_left_v,level_right_v,gain_db,phase_deg"), std::string::npos);
  EXPECT_TRUE(lines[1].ends_with(",,,,,,,,")) << lines[1];
}

// SMPTE: 60 Hz and 7 kHz at 4:1 with the 2nd-order pair 60 dB under the high tone each: the
// pair together reads 0.2 % (-54 dB).
double smpteSignal(int64_t frame, int) {
  const auto sine = [frame](double hertz) {
    return std::sin(2 * std::numbers::pi * cycles(hertz, frame));
  };
  return 0.72 * sine(60) + 0.18 * sine(7000) + 0.18e-3 * (sine(6940) + sine(7060));
}

TEST(MetersCommand, ImdColumnsReadTheSidebands) {
  TempFolder folder;
  const std::string path = folder.file("smpte.wav");
  writeSoundFile(path, kRate, 2, kFloat, 24 * kBuffer, smpteSignal);
  const CommandResult r = runMeasure({"--imd", "smpte", "--format", "json", path}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.lines();
  ASSERT_FALSE(lines.empty());
  // The first cycles hold too few frames to resolve the sidebands: no reading, no notice.
  EXPECT_TRUE(nlohmann::json::parse(lines.front())["imd_db"].is_null());
  EXPECT_EQ(r.err.find("intermodulation"), std::string::npos) << r.err;
  const auto last = nlohmann::json::parse(lines.back());
  ASSERT_TRUE(last["imd_db"].is_number()) << lines.back();
  EXPECT_NEAR(last["imd_db"].get<double>(), 20 * std::log10(0.002), 0.1);
  EXPECT_NEAR(last["imd_percent"].get<double>(), 0.2, 0.002);
  // The wrong test for the signal says what is missing.
  const CommandResult ccif = runMeasure({"--imd", "ccif", path}, folder);
  EXPECT_NE(ccif.err.find("intermodulation: no lower tone"), std::string::npos) << ccif.err;
}

TEST(MetersCommand, UnknownImdTestIsAUsageError) {
  TempFolder folder;
  const CommandResult r = runMeasure({"--imd", "din", "x.wav"}, folder);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("smpte or ccif"), std::string::npos) << r.err;
}

}  // namespace
