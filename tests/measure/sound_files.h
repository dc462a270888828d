#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

// Sound files made for the tests with libsndfile's writer: `frames` frames at `rate`, each
// sample in -1..1 from sample(frame, channel), stored in `format` (SF_FORMAT_WAV |
// SF_FORMAT_PCM_16 and the like). 16-bit samples are the value times 32768, rounded and
// clipped, so that a test knows them exactly; other formats get the values as they are.
inline void writeSoundFile(const std::string& path, int rate, int channels, int format,
                           int64_t frames, const std::function<double(int64_t, int)>& sample) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  const bool sixteenBits = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
  std::vector<double> frame(static_cast<std::size_t>(channels));
  std::vector<short> shorts(static_cast<std::size_t>(channels));
  for (int64_t f = 0; f < frames; ++f) {
    for (std::size_t c = 0; c < frame.size(); ++c) {
      frame[c] = sample(f, static_cast<int>(c));
      shorts[c] = static_cast<short>(std::clamp(std::lround(frame[c] * 32768), -32768L, 32767L));
    }
    if (sixteenBits) {
      sf_writef_short(file, shorts.data(), 1);
    } else {
      sf_writef_double(file, frame.data(), 1);
    }
  }
  sf_close(file);
}

inline constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
inline constexpr int kBuffer = 4096;  // frames of one measurement cycle

// A tone of `hertz` at half of full scale.
inline std::function<double(int64_t, int)> sineTone(double hertz, int rate) {
  return [=](int64_t frame, int) {
    return 0.5 * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(frame) / rate);
  };
}

// A square wave of `hertz` at half of full scale, starting high.
inline std::function<double(int64_t, int)> squareTone(double hertz, int rate) {
  return [=](int64_t frame, int) {
    const double phase = std::fmod(hertz * static_cast<double>(frame) / rate, 1.0);
    return phase < 0.5 ? 0.5 : -0.5;
  };
}

// The same tone on the left channel only.
inline std::function<double(int64_t, int)> leftOnly(std::function<double(int64_t, int)> tone) {
  return [=](int64_t frame, int channel) { return channel == 0 ? tone(frame, 0) : 0.0; };
}
inline std::function<double(int64_t, int)> rightOnly(std::function<double(int64_t, int)> tone) {
  return [=](int64_t frame, int channel) { return channel == 1 ? tone(frame, 1) : 0.0; };
}
