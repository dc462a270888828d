#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The sample formats a sound card may deliver stereo frames in, best first.
enum class DeviceSampleFormat { Float, Int32, Int16 };

// Bytes of one stereo frame in `format`.
std::size_t deviceFrameBytes(DeviceSampleFormat format);

// Converts whole stereo frames as the device delivered them (native byte order) into the frame
// tap's samples at full resolution (`full`, fractions of full scale) and the measurement
// cycle's 16-bit samples (`sixteen`): the nearest 16-bit step, clipped at full scale, so that
// a 16-bit device's samples come through bit for bit. `bytes` holds whole frames; `full` and
// `sixteen` have room for two samples a frame. Returns the frames converted.
std::size_t convertDeviceFrames(DeviceSampleFormat format, std::span<const char> bytes,
                                std::span<float> full, std::span<int16_t> sixteen);
