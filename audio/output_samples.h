#pragma once

#include <cstddef>
#include <span>

#include "audio/device_samples.h"

// Bytes of one sample (one channel of a frame) in `format`.
std::size_t deviceSampleBytes(DeviceSampleFormat format);

// Writes samples given as fractions of full scale into the bytes a sound card takes in `format`
// (native byte order): floats as they are, 32-bit and 16-bit samples as the nearest step (full
// scale 2^31 and 2^15 steps). Beyond full scale a sample clips; a sample that is not a finite
// number is silence. A sample already on a format's step (dithered onto it) is stored exactly.
// Returns the samples written: as many as both `samples` and `bytes` hold.
std::size_t convertToDeviceSamples(DeviceSampleFormat format, std::span<const float> samples,
                                   std::span<char> bytes);
