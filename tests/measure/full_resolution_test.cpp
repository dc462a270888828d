// Files of more than 16 bits and at rates above the instrument's: the measurement cycle gets
// exactly the 16-bit buffers the same sound rounded to 16 bits would give it, while the
// high-resolution counter reads the file at its own rate and full resolution.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "measure/measure_command.h"
#include "measure/sound_files.h"

namespace {

using Sample = std::function<double(int64_t, int)>;

// `sample` as a file of `format` stores it: 24-bit steps, or single-precision floats.
Sample storedAs(int format, Sample sample) {
  if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24) {
    return [=](int64_t f, int c) { return std::nearbyint(sample(f, c) * 8388608.0) / 8388608.0; };
  }
  return [=](int64_t f, int c) { return static_cast<double>(static_cast<float>(sample(f, c))); };
}

// The same sound rounded to the nearest 16-bit step, as the cycle gets it.
Sample roundedToSixteenBits(Sample sample) {
  return [=](int64_t f, int c) {
    return std::clamp(std::nearbyint(sample(f, c) * 32768.0), -32768.0, 32767.0) / 32768.0;
  };
}

// A tone with its harmonic, a little offset and a left-right difference, so that every
// rounding shows in some reading.
Sample richTone(int rate) {
  return [=](int64_t f, int c) {
    const double t = static_cast<double>(f) / rate;
    const double w = 2 * std::numbers::pi * 997.3 * t;
    return (c == 0 ? 0.41 : 0.23) * std::sin(w) + 0.013 * std::sin(3 * w + 0.4) + 0.0021;
  };
}

TEST(FullResolutionFiles, TheCycleReadsWhatSixteenBitsGiveIt) {
  struct Case {
    const char* name;
    int rate;
    int format;
  };
  const Case cases[] = {
      {"24-bit at 44.1 kHz", 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      {"float at 48 kHz", 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"24-bit at 96 kHz", 96000, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
  };
  const std::vector<std::vector<std::string>> settings = {
      {"--mode", "fft", "--level", "rms"},
      {"--mode", "lf", "--right"},
      {"--mode", "traditional", "--ave", "3"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const Sample wide = storedAs(c.format, richTone(c.rate));
    const std::string widePath = folder.file("wide.wav");
    const std::string narrowPath = folder.file("narrow.wav");
    // Six cycles in LF (11025/s), 24 at 44.1 kHz.
    const int64_t frames = int64_t{24} * kBuffer * c.rate / 44100;
    writeSoundFile(widePath, c.rate, 2, c.format, frames, wide);
    writeSoundFile(narrowPath, c.rate, 2, kWav16, frames, roundedToSixteenBits(wide));
    for (const auto& options : settings) {
      std::vector<std::string> args = options;
      args.push_back(widePath);
      const CommandResult fromWide = runMeasure(args, folder);
      args.back() = narrowPath;
      const CommandResult fromNarrow = runMeasure(args, folder);
      ASSERT_EQ(fromWide.exitCode, 0) << c.name << ": " << fromWide.err;
      EXPECT_GE(fromWide.lines().size(), 7u) << c.name;
      EXPECT_EQ(fromWide.out, fromNarrow.out) << c.name << " " << options[1];
    }
  }
}

// A tone far below the 16-bit step: the cycle sees silence, the high-resolution counter reads
// it from the 24 bits.
TEST(FullResolutionFiles, ATonePast16BitsIsRead) {
  TempFolder folder;
  const std::string path = folder.file("quiet.wav");
  const double amplitude = 1e-5;  // -100 dBFS
  writeSoundFile(path, 96000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000 * 3 / 2,
                 storedAs(SF_FORMAT_PCM_24, [=](int64_t f, int) {
                   return amplitude * std::sin(2 * std::numbers::pi * 1000.1234 * f / 96000.0);
                 }));
  const CommandResult r = runMeasure({"--hires", "--no-header", path}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.lines();
  ASSERT_FALSE(lines.empty());
  const std::string reading = fields(lines.back())[0];
  EXPECT_NE(reading, "----");
  EXPECT_NEAR(std::stod(reading), 1000.1234, 2e-3) << reading;
}

// Files at 48, 96 and 192 kHz are read at their own rate, low tones and high ones.
TEST(FullResolutionFiles, HighRatesAreReadAtTheirOwnRate) {
  TempFolder folder;
  for (const int rate : {48000, 96000, 192000}) {
    for (const double hertz : {20.0123, 1000.1234, 19000.321}) {
      const std::string path = folder.file("tone.wav");
      writeSoundFile(path, rate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24, rate * 3 / 2,
                     storedAs(SF_FORMAT_PCM_24, [=](int64_t f, int) {
                       return 0.5 * std::sin(2 * std::numbers::pi * hertz * f / rate);
                     }));
      const CommandResult r = runMeasure({"--hires", "--no-header", path}, folder);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      const auto lines = r.lines();
      ASSERT_FALSE(lines.empty());
      const std::string reading = fields(lines.back())[0];
      ASSERT_NE(reading, "----") << rate << " " << hertz;
      EXPECT_NEAR(std::stod(reading), hertz, 1e-4 + hertz * 1e-8) << rate << " " << reading;
    }
  }
}

}  // namespace
