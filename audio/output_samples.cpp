#include "audio/output_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double kInt32Steps = 2147483648.0;
constexpr double kInt16Steps = 32768.0;

// The nearest of `steps` per full scale, clipped to the format's range.
template <typename Sample>
Sample nearestStep(double sample, double steps) {
  const double scaled = std::nearbyint(sample * steps);
  const double clipped = std::clamp(scaled, -steps, steps - 1);
  return static_cast<Sample>(clipped);
}

template <typename Sample>
void store(std::span<char> bytes, std::size_t index, Sample value) {
  std::memcpy(bytes.data() + index * sizeof(Sample), &value, sizeof(Sample));
}

}  // namespace

std::size_t deviceSampleBytes(DeviceSampleFormat format) {
  return deviceFrameBytes(format) / 2;
}

std::size_t convertToDeviceSamples(DeviceSampleFormat format, std::span<const float> samples,
                                   std::span<char> bytes) {
  const std::size_t count = std::min(samples.size(), bytes.size() / deviceSampleBytes(format));
  for (std::size_t i = 0; i < count; ++i) {
    const double sample = std::isfinite(samples[i]) ? samples[i] : 0.0;
    switch (format) {
      case DeviceSampleFormat::Float:
        store(bytes, i, static_cast<float>(std::clamp(sample, -1.0, 1.0)));
        break;
      case DeviceSampleFormat::Int32:
        store(bytes, i, nearestStep<int32_t>(sample, kInt32Steps));
        break;
      case DeviceSampleFormat::Int16:
        store(bytes, i, nearestStep<int16_t>(sample, kInt16Steps));
        break;
    }
  }
  return count;
}
