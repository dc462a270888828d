// The command line of qx7150-measure read into its options.

#include "app/measure/measure_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

ParsedOptions parse(std::vector<std::string_view> args) {
  return parseMeasureOptions(args);
}

TEST(MeasureOptions, FactoryStateWhenOnlyAFileIsGiven) {
  const auto parsed = parse({"in.wav"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const MeasureOptions& o = *parsed.options;
  EXPECT_EQ(o.action, MeasureOptions::Action::MeasureFile);
  EXPECT_EQ(o.inputPath, "in.wav");
  EXPECT_EQ(o.mode, CountingMode::Fft);
  EXPECT_EQ(o.level, LevelType::PeakToPeak);
  EXPECT_EQ(o.trigText, "2");
  EXPECT_FALSE(o.aveCount);
  EXPECT_FALSE(o.calReference);
  EXPECT_TRUE(o.header);
}

TEST(MeasureOptions, ValuesComeAfterABlankOrAnEqualsSign) {
  const auto parsed = parse({"--mode=traditional", "--ave", "8", "--cal=0.25", "--trig", "12.5",
                             "--level", "rms", "-", "--right", "--no-header"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const MeasureOptions& o = *parsed.options;
  EXPECT_EQ(o.mode, CountingMode::Traditional);
  EXPECT_EQ(o.aveCount, 8);
  EXPECT_EQ(o.calReference, 0.25);
  EXPECT_EQ(o.trigText, "12.5");
  EXPECT_EQ(o.level, LevelType::Rms);
  EXPECT_EQ(o.inputPath, "-");
  EXPECT_TRUE(o.rightChannel);
  EXPECT_FALSE(o.header);
}

TEST(MeasureOptions, FileNamesAfterTwoDashes) {
  const auto parsed = parse({"--dbv", "--", "-tone.wav"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->inputPath, "-tone.wav");
  EXPECT_TRUE(parsed.options->dbv);
  EXPECT_FALSE(parse({"--", "a.wav", "--dbv"}).options);  // a second file, not an option
}

TEST(MeasureOptions, NumbersAtTheEdgesOfTheirRanges) {
  struct Case {
    std::vector<std::string_view> args;
    bool good;
  };
  const Case cases[] = {
      {{"--ave", "1", "f"}, true},
      {{"--ave", "1000", "f"}, true},
      {{"--ave", "0", "f"}, false},
      {{"--ave", "1001", "f"}, false},
      {{"--ave", "2.5", "f"}, false},
      {{"--ave", "", "f"}, false},
      {{"--trig", "1", "f"}, true},
      {{"--trig", "100", "f"}, true},
      {{"--trig", "0.99", "f"}, false},
      {{"--trig", "101", "f"}, false},
      {{"--trig", "7 x", "f"}, false},
      {{"--cal", "1e-3", "f"}, true},
      {{"--cal", "-1", "f"}, false},
      {{"--cal", "nan", "f"}, false},
      {{"--cycles", "1", "f"}, true},
      {{"--cycles", "0", "f"}, false},
      {{"--device", "-1"}, false},
      {{"--device", "99999999999"}, false},
      {{"--integer=1", "f"}, false},
      {{"-x", "f"}, false},
      {{"--hires", "--gate", "0.1", "f"}, true},
      {{"--hires", "--gate", "10", "f"}, true},
      {{"--hires", "--gate", "2", "f"}, false},
      {{"--hires", "--gate", "0.5", "f"}, false},
      {{"--hires", "--gate", "1s", "f"}, false},
      {{"--gate", "1", "f"}, false},  // a gate without --hires
      {{"--thd", "--average", "1", "f"}, true},
      {{"--thd", "--average", "1000", "f"}, true},
      {{"--thd", "--average", "0", "f"}, false},
      {{"--thd", "--average", "1001", "f"}, false},
      {{"--average", "8", "f"}, false},  // averaging without a distortion reading
      {{"--thd", "--harmonics", "2", "f"}, true},
      {{"--spectrum", "s.png", "--harmonics", "41", "f"}, true},
      {{"--thd", "--harmonics", "1", "f"}, false},
      {{"--thd", "--harmonics", "42", "f"}, false},
      {{"--harmonics", "5", "f"}, false},
      {{"--hires", "--timebase-ppm", "-1000", "f"}, true},
      {{"--hires", "--timebase-ppm", "1000.01", "f"}, false},
      {{"--hires", "--timebase-ppm", "+37.50", "f"}, true},  // as --calibrate-timebase prints
      {{"--hires", "--timebase-ppm", "+-3", "f"}, false},
      {{"--hires", "--timebase-ppm", "++3", "f"}, false},
      {{"--hires", "--timebase-ppm", "+", "f"}, false},
      {{"--hires", "--timebase-ppm", "inf", "f"}, false},
      {{"--timebase-ppm", "5", "f"}, false},  // a correction without --hires
      {{"--calibrate-timebase", "1000.05", "--gate", "10", "f"}, true},
      {{"--calibrate-timebase", "0", "f"}, false},
      {{"--calibrate-timebase", "-440", "f"}, false},
      {{"--calibrate-timebase", "nan", "f"}, false},
      {{"--device", "0", "--serve", "0", "--idle-timeout", "0"}, true},
      {{"--device", "0", "--serve", "0", "--idle-timeout", "-1"}, false},
      {{"--device", "0", "--serve", "0", "--idle-timeout", "1.5"}, false},
      {{"--device", "0", "--idle-timeout", "60"}, false},  // nothing served to time out
      {{"--device", "0", "--serve", "0", "--thd"}, true},
      {{"--device", "0", "--serve", "0", "--plot", "p.png"}, false},  // serving never ends
  };
  for (const Case& c : cases) {
    const auto parsed = parse(c.args);
    EXPECT_EQ(parsed.options.has_value(), c.good) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(parsed.error.empty(), c.good) << parsed.error;
  }
}

TEST(MeasureOptions, InformationNeedsNoInputAndHelpComesFirst) {
  using A = MeasureOptions::Action;
  EXPECT_EQ(parse({"--version", "--help"}).options->action, A::Help);
  EXPECT_EQ(parse({"--list-devices", "--version"}).options->action, A::Version);
  EXPECT_EQ(parse({"--device", "2", "--list-devices"}).options->action, A::ListDevices);
  const auto device = parse({"--device", "2", "--cycles", "5"});
  ASSERT_TRUE(device.options);
  EXPECT_EQ(device.options->action, A::MeasureDevice);
  EXPECT_EQ(device.options->device, 2);
  EXPECT_EQ(device.options->cycles, 5);
  // An unknown option is an error even beside --help.
  EXPECT_FALSE(parse({"--help", "--bogus"}).options);
}

}  // namespace
