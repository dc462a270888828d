// The command line of the live generator: --generate on --output-device, --seconds, the output
// device list, and --output-device with --serve.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/measure/measure_options.h"

namespace {

TEST(LiveGenerationOptions, TheSignalTheDeviceAndTheTime) {
  const auto parsed = parseMeasureOptions(std::vector<std::string_view>{
      "--generate", "sine:997:-3", "--output-device", "2", "--seconds", "1.5"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const MeasureOptions& o = *parsed.options;
  EXPECT_EQ(o.action, MeasureOptions::Action::PlayGenerator);
  ASSERT_TRUE(o.generate.signal);
  EXPECT_EQ(o.generate.signal->waveform, Waveform::Sine);
  EXPECT_EQ(o.generate.signal->frequencyHz, 997);
  EXPECT_EQ(o.generate.signal->levelDbfs, -3);
  EXPECT_EQ(o.outputDevice, 2);
  EXPECT_TRUE(o.generate.secondsGiven);
  EXPECT_EQ(o.generate.seconds, 1.5);
  // Without --seconds it plays until it is stopped.
  const auto endless = parseMeasureOptions(
      std::vector<std::string_view>{"--generate", "noise", "--output-device", "0"});
  ASSERT_TRUE(endless.options) << endless.error;
  EXPECT_FALSE(endless.options->generate.secondsGiven);
}

TEST(LiveGenerationOptions, ListsAndServing) {
  using A = MeasureOptions::Action;
  const auto list = parseMeasureOptions(std::vector<std::string_view>{"--list-output-devices"});
  ASSERT_TRUE(list.options);
  EXPECT_EQ(list.options->action, A::ListOutputDevices);
  // The input list comes before the output list, help before both.
  const auto both =
      parseMeasureOptions(std::vector<std::string_view>{"--list-output-devices", "--list-devices"});
  EXPECT_EQ(both.options->action, A::ListDevices);
  const auto serve = parseMeasureOptions(
      std::vector<std::string_view>{"--device", "0", "--serve", "0", "--output-device", "3"});
  ASSERT_TRUE(serve.options) << serve.error;
  EXPECT_EQ(serve.options->action, A::Serve);
  EXPECT_EQ(serve.options->outputDevice, 3);
}

// Each command line that cannot be played, with the one line that says why.
TEST(LiveGenerationOptions, WhatDoesNotGoTogether) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--generate", "sine:1000"}, "or --output-device M"},
      {{"--generate", "sine:1000", "--output-device", "0", "--to", "a.wav"}, "not both"},
      {{"--generate", "sine:1000", "--output-device", "0", "--bits", "16"},
       "--bits goes with --to"},
      {{"--generate", "sine:1000", "--output-device", "0", "--rate", "44100"},
       "--rate goes with --to"},
      {{"--generate", "sine:1000", "--output-device", "0", "in.wav"}, "measures nothing"},
      {{"--generate", "sine:1000", "--output-device", "0", "--device", "0"}, "measures nothing"},
      {{"--output-device", "0", "in.wav"}, "--output-device goes with --generate or --serve"},
      {{"--seconds", "2", "in.wav"}, "--seconds goes with --generate"},
      {{"--generate", "sine:1000", "--output-device", "0", "--seconds", "0"}, "bad number"},
      {{"--generate", "sine:1000", "--output-device", "0", "--seconds", "-1"}, "bad number"},
      {{"--generate", "sine:1000", "--output-device", "0", "--seconds", "3601"}, "bad number"},
      {{"--generate", "sine:1000", "--output-device", "0", "--seconds", "inf"}, "bad number"},
      {{"--generate", "sine:1000", "--output-device", "-1"}, "bad number for --output-device"},
      {{"--generate", "hum:50", "--output-device", "0"}, "hum"},
      {{"--generate", "sine:1000:+3", "--output-device", "0"}, "level"},
      {{"--generate", "sine:30000", "--output-device", "0"}, "half the sample rate"},
  };
  for (const Case& c : cases) {
    const auto parsed = parseMeasureOptions(c.args);
    EXPECT_FALSE(parsed.options) << c.args[0] << " " << c.args[1];
    EXPECT_NE(parsed.error.find(c.error), std::string::npos)
        << "error: " << parsed.error << ", wanted: " << c.error;
  }
}

}  // namespace
