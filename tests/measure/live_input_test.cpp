// The real command on a live input: a private sound server whose virtual microphone hears a
// 1000 Hz tone at half scale, measured with --device.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "measure/measure_command.h"
#include "support/sound_server.h"

namespace {

class LiveInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(server_.start()); }
  static void TearDownTestSuite() { server_.stop(); }

  static inline PrivateSoundServer server_;
};

TEST_F(LiveInput, ListsTheVirtualMicrophone) {
  TempFolder folder;
  const CommandResult r = runMeasure({"--list-devices"}, folder);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "0 Virtual microphone\n");
}

TEST_F(LiveInput, MeasuresTheToneForTheCyclesAsked) {
  TempFolder folder;
  const CommandResult r = runMeasure({"--device", "0", "--cycles", "4", "--no-header"}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.lines();
  ASSERT_EQ(lines.size(), 4u) << r.out;
  // The time is when each buffer began, in seconds since the command started, by the clock
  // (frames arrive while a cycle runs that no buffer takes): it never runs back.
  double last = 0;
  for (const std::string& line : lines) {
    const auto shown = fields(line);
    ASSERT_EQ(shown.size(), 3u) << line;
    EXPECT_EQ(shown[0], "1001.3");
    EXPECT_EQ(shown[1], "682.0");
    const double seconds = std::stod(shown[2]);
    EXPECT_GE(seconds, last) << r.out;
    last = seconds;
  }
  EXPECT_LT(last, 5.0) << r.out;
}

TEST_F(LiveInput, MissingDeviceIsOneLineAndAFailingExit) {
  TempFolder folder;
  const CommandResult r = runMeasure({"--device", "5", "--cycles", "1"}, folder);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "qx7150-measure: no input device 5 (there are 1; see --list-devices)\n");
}

// The sound server stops the virtual microphone in mid-run: the command ends on its own, with
// the readings it took, one line on why and status 1, and no signal.
TEST_F(LiveInput, AnInputLostInMidRunEndsWithOneLineAndAFailingExit) {
  TempFolder folder;
  std::thread silencer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(std::system("pactl suspend-source tavik_mic 1"), 0);
  });
  const CommandResult r = runProgram(
      "/usr/bin/timeout", {"30", QX7150_MEASURE, "--device", "0", "--no-header"}, folder);
  silencer.join();
  ASSERT_EQ(std::system("pactl suspend-source tavik_mic 0"), 0);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err,
            "qx7150-measure: the input stopped: Wave input device stopped delivering sound.\n");
  EXPECT_GE(r.lines().size(), 5u) << r.out;
}

}  // namespace

// The meters on a live input: the tone reaches both channels of the virtual microphone alike, so
// the two channels read 0 dB and 0 degrees, or, sample for sample the same, are told as a mono
// source with no figures; the 1 kHz tone holds no SMPTE pair of tones, and that is told too once
// the frames (1.5 s) resolve the sidebands.
TEST_F(LiveInput, MetersReadBothChannelsOfTheLiveInput) {
  TempFolder folder;
  const CommandResult r = runMeasure(
      {"--device", "0", "--cycles", "24", "--two-channel", "--imd", "smpte", "--format", "json"},
      folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.lines();
  ASSERT_EQ(lines.size(), 24u) << r.out;
  const auto last = nlohmann::json::parse(lines.back());
  if (r.err.find("two channels: both channels carry the same samples") != std::string::npos) {
    EXPECT_TRUE(last["gain_db"].is_null()) << lines.back();
  } else {
    ASSERT_TRUE(last["gain_db"].is_number()) << lines.back() << r.err;
    EXPECT_NEAR(last["gain_db"].get<double>(), 0, 0.01);
    EXPECT_NEAR(last["phase_deg"].get<double>(), 0, 0.05);
    EXPECT_NEAR(last["level_left_v"].get<double>(), last["level_right_v"].get<double>(), 1e-3);
  }
  EXPECT_TRUE(last["imd_percent"].is_null());
  EXPECT_NE(r.err.find("intermodulation: no low tone"), std::string::npos) << r.err;
}

// The flutter and noise meters on the live input: the server's steady 1000 Hz tone at half
// scale has no flutter and no speed error against the sound card's own clock, and reads -6.02
// dBFS through each weighting (all three give 0 dB at 1 kHz). On a loaded machine the tone's
// player can fall behind and leave a dropout: the run is long enough for a reading after one.
TEST_F(LiveInput, FlutterAndNoiseOfTheLiveTone) {
  TempFolder folder;
  const CommandResult r = runMeasure({"--device", "0", "--cycles", "80", "--flutter",
                                      "--flutter-tone", "1000", "--noise", "--format", "json"},
                                     folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string last = r.lines().back();
  const auto number = [&last](const std::string& name) {
    const std::size_t at = last.find("\"" + name + "\":");
    EXPECT_NE(at, std::string::npos) << last;
    return std::stod(last.substr(at + name.size() + 3));
  };
  EXPECT_LT(number("flutter_weighted_peak_percent"), 0.001) << last;
  EXPECT_LT(number("flutter_unweighted_peak_percent"), 0.005) << last;
  EXPECT_NEAR(number("speed_error_percent"), 0, 0.001) << last;
  EXPECT_NEAR(number("mean_frequency_hz"), 1000, 0.01) << last;
  for (const char* noise : {"noise_dbfs", "noise_a_dbfs", "noise_468_dbfs"}) {
    EXPECT_NEAR(number(noise), -6.02, 0.1) << noise << " " << last;
  }
}
