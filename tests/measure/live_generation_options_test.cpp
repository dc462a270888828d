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
  EXPECT_EQ(o.action, MeasureOptions::Action::Generate);
  ASSERT_TRUE(o.generate);
  EXPECT_EQ(o.generate->waveform, Waveform::Sine);
  EXPECT_EQ(o.generate->frequencyHz, 997);
  EXPECT_EQ(o.generate->levelDbfs, -3);
  EXPECT_EQ(o.outputDevice, 2);
  EXPECT_EQ(o.seconds, 1.5);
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
      {{"--generate", "sine:1000"}, "--generate needs --output-device M"},
      {{"--generate", "sine:1000", "--output-device", "0", "in.wav"}, "measures nothing"},
      {{"--generate", "sine:1000", "--output-device", "0", "--device", "0"}, "measures nothing"},
      {{"--output-device", "0", "in.wav"}, "--output-device goes with --generate or --serve"},
      {{"--seconds", "2", "in.wav"}, "--seconds goes with --generate"},
      {{"--generate", "sine:1000", "--output-device", "0", "--seconds", "0"}, "bad number"},
      {{"--generate", "sine:1000", "--output-device", "0", "--seconds", "-1"}, "bad number"},
      {{"--generate", "sine:1000", "--output-device", "0", "--seconds", "inf"}, "bad number"},
      {{"--generate", "sine:1000", "--output-device", "-1"}, "bad number for --output-device"},
      {{"--generate", "hum:50", "--output-device", "0"}, "bad signal for --generate"},
      {{"--generate", "sine:1000:+3", "--output-device", "0"}, "bad signal for --generate"},
  };
  for (const Case& c : cases) {
    const auto parsed = parseMeasureOptions(c.args);
    EXPECT_FALSE(parsed.options) << c.args[0] << " " << c.args[1];
    EXPECT_NE(parsed.error.find(c.error), std::string::npos)
        << "error: " << parsed.error << ", wanted: " << c.error;
  }
}

}  // namespace
