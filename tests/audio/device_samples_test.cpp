/*
 * Tests convertDeviceFrames, which turns raw stereo device bytes in 16-bit, 32-bit or float form
 * into a full-resolution float copy and a 16-bit copy, and returns the number of whole frames
 * converted. convert() pre-fills both outputs with marker values for 8 samples, then trims them to
 * 2 × frames so that only converted samples are compared.
 */
#include "audio/device_samples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

template <typename Sample>
std::vector<char> bytesOf(const std::vector<Sample>& samples) {
  std::vector<char> bytes(samples.size() * sizeof(Sample));
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

struct Converted {
  std::size_t frames = 0;
  std::vector<float> full = std::vector<float>(8, -9.0f);
  std::vector<int16_t> sixteen = std::vector<int16_t>(8, 12345);
};

Converted convert(DeviceSampleFormat format, const std::vector<char>& bytes) {
  Converted c;
  c.frames = convertDeviceFrames(format, bytes, c.full, c.sixteen);
  c.full.resize(2 * c.frames);
  c.sixteen.resize(2 * c.frames);
  return c;
}

// A 16-bit device's samples reach the cycle bit for bit.
TEST(DeviceSamples, SixteenBitFramesPassUnchanged) {
  const std::vector<int16_t> samples = {-32768, 32767, 1, -1, 0, 12345};
  const Converted c = convert(DeviceSampleFormat::Int16, bytesOf(samples));
  ASSERT_EQ(c.frames, 3u);
  EXPECT_EQ(c.sixteen, samples);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // A 16-bit sample reaches the float copy divided by 32768, so -32768 becomes exactly -1.
    EXPECT_EQ(c.full[i], samples[i] / 32768.0f);
  }
}

// Wider samples: the ring keeps what the device gave, the cycle gets the nearest 16-bit step,
// clipped at full scale.
TEST(DeviceSamples, WiderSamplesRoundToTheNearestStep) {
  struct Case {
    const char* name;
    DeviceSampleFormat format;
    std::vector<char> bytes;
    std::vector<int16_t> sixteen;
    std::vector<float> full;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Floats are scaled by 32768, rounded and clipped: 1.5/32768 gives 2, 2.6/32768 gives 3, and
  // -2.0 clips to -32768. NaN becomes -32768 in the 16-bit copy and 0 in the float copy.
  const Case cases[] = {
      {"float",
       DeviceSampleFormat::Float,
       bytesOf<float>({0.5f, -1.0f, 1.0f, 1e-7f, 1.5f / 32768, -2.0f, nan, 2.6f / 32768}),
       {16384, -32768, 32767, 0, 2, -32768, -32768, 3},
       {0.5f, -1.0f, 1.0f, 1e-7f, 1.5f / 32768, -2.0f, 0.0f, 2.6f / 32768}},
      {"32-bit",
       DeviceSampleFormat::Int32,
       bytesOf<int32_t>({std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
                         65536, 98304, 32767, -98305}),
       {32767, -32768, 1, 2, 0, -2},
       {1.0f, -1.0f, 1 / 32768.0f, 1.5f / 32768, 32767 / 2147483648.0f, -98305 / 2147483648.0f}},
  };
  for (const Case& c : cases) {
    const Converted got = convert(c.format, c.bytes);
    EXPECT_EQ(got.sixteen, c.sixteen) << c.name;
    EXPECT_EQ(got.full, c.full) << c.name;
  }
}

// Only whole frames are converted: the bytes of a frame cut short are left for the next call.
TEST(DeviceSamples, ConvertsWholeFramesOnly) {
  // Three floats are 12 bytes, which is one 8-byte frame plus half of another. Cut to 7 bytes, not
  // even one frame is whole.
  std::vector<char> bytes = bytesOf<float>({0.25f, -0.25f, 0.5f});
  EXPECT_EQ(convert(DeviceSampleFormat::Float, bytes).frames, 1u);
  bytes.resize(7);
  EXPECT_EQ(convert(DeviceSampleFormat::Float, bytes).frames, 0u);
}

}  // namespace
