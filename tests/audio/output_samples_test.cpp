// Samples as a sound card takes them: each format's steps, full scale and beyond, what is not a
// number, and the round trip through the input's conversion.

#include "audio/output_samples.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

template <typename Sample>
Sample convertOne(DeviceSampleFormat format, float value) {
  std::array<char, sizeof(Sample)> bytes{};
  const std::array<float, 1> samples = {value};
  EXPECT_EQ(convertToDeviceSamples(format, samples, bytes), 1u);
  Sample stored;
  std::memcpy(&stored, bytes.data(), sizeof stored);
  return stored;
}

TEST(OutputSamples, EachFormatsStepsAndLimits) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int16_t sixteen;
    int32_t thirtyTwo;
    float asFloat;
  };
  const Case cases[] = {
      {0.0f, 0, 0, 0.0f},
      {0.5f, 16384, 1073741824, 0.5f},
      {-1.0f, -32768, INT32_MIN, -1.0f},
      {1.0f, 32767, INT32_MAX, 1.0f},  // full scale positive is one step short
      {1.5f, 32767, INT32_MAX, 1.0f},
      {-7.0f, -32768, INT32_MIN, -1.0f},
      {1.4f / 32768, 1, 91750, 1.4f / 32768},  // 1.4 16-bit steps: the nearest step
      {nan, 0, 0, 0.0f},
      {inf, 0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convertOne<int16_t>(DeviceSampleFormat::Int16, c.value), c.sixteen) << c.value;
    EXPECT_NEAR(convertOne<int32_t>(DeviceSampleFormat::Int32, c.value), c.thirtyTwo, 1) << c.value;
    EXPECT_EQ(convertOne<float>(DeviceSampleFormat::Float, c.value), c.asFloat) << c.value;
  }
}

// As many samples as both sides hold, and what an input reading the bytes back gets.
TEST(OutputSamples, ConvertsWhatBothHoldAndReadsBackAsGiven) {
  const std::vector<float> samples = {0.25f, -0.25f, 0.125f, -0.5f, 0.75f};
  std::vector<char> bytes(4 * sizeof(int16_t));
  EXPECT_EQ(convertToDeviceSamples(DeviceSampleFormat::Int16, samples, bytes), 4u);
  std::array<float, 4> full{};
  std::array<int16_t, 4> sixteen{};
  ASSERT_EQ(convertDeviceFrames(DeviceSampleFormat::Int16, bytes, full, sixteen), 2u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(full[i], samples[i]);

  std::vector<char> floats(samples.size() * sizeof(float) + 3);  // a part sample left over
  EXPECT_EQ(convertToDeviceSamples(DeviceSampleFormat::Float, samples, floats), samples.size());
}

}  // namespace
