#include "audio/device_samples.h"

#include <algorithm>
#include <cstring>

#include "core/sample_scale.h"

namespace {

constexpr double kInt32Steps = 2147483648.0;

template <typename Sample>
Sample sampleAt(std::span<const char> bytes, std::size_t index) {
  Sample value;
  std::memcpy(&value, bytes.data() + index * sizeof(Sample), sizeof(Sample));
  return value;
}

}  // namespace

std::size_t deviceFrameBytes(DeviceSampleFormat format) {
  switch (format) {
    case DeviceSampleFormat::Float:
      return 2 * sizeof(float);
    case DeviceSampleFormat::Int32:
      return 2 * sizeof(int32_t);
    case DeviceSampleFormat::Int16:
      break;
  }
  return 2 * sizeof(int16_t);
}

std::size_t convertDeviceFrames(DeviceSampleFormat format, std::span<const char> bytes,
                                std::span<float> full, std::span<int16_t> sixteen) {
  const std::size_t frames =
      std::min({bytes.size() / deviceFrameBytes(format), full.size() / 2, sixteen.size() / 2});
  for (std::size_t i = 0; i < 2 * frames; ++i) {
    switch (format) {
      case DeviceSampleFormat::Float: {
        const double sample = sampleAt<float>(bytes, i);
        full[i] = fullResolution(sample);
        sixteen[i] = toSixteenBits(sample);
        break;
      }
      case DeviceSampleFormat::Int32: {
        const double sample = sampleAt<int32_t>(bytes, i) / kInt32Steps;
        full[i] = static_cast<float>(sample);
        sixteen[i] = toSixteenBits(sample);
        break;
      }
      case DeviceSampleFormat::Int16:
        sixteen[i] = sampleAt<int16_t>(bytes, i);
        full[i] = fromSixteenBits(sixteen[i]);
        break;
    }
  }
  return frames;
}
