// The real command on tones written to sound files: the readings of each counting mode, the
// level of a square wave, silence, channel choice, mono and floating-point files.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "measure/measure_command.h"
#include "measure/sound_files.h"

namespace {

struct ModeCase {
  const char* mode;
  int rate;
  std::set<std::string> readings;  // what every cycle may read for 1000 Hz
};

void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.mode;
}

class ToneReadings : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ToneReadings, EveryCycleReadsTheToneAtItsBufferTime) {
  const ModeCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("tone.wav");
  // Five full buffers and a part of a sixth, which is not measured.
  writeSoundFile(path, c.rate, 2, kWav16, 5 * kBuffer + 1000, sineTone(1000, c.rate));

  const CommandResult r = runMeasure({"--mode", c.mode, path}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto lines = r.lines();
  ASSERT_EQ(lines.size(), 6u) << r.out;
  EXPECT_EQ(lines[0], "Frequency, Level, Time");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = fields(lines[i]);
    ASSERT_EQ(f.size(), 3u) << lines[i];
    EXPECT_TRUE(c.readings.contains(f[0])) << lines[i];
    EXPECT_EQ(f[1], "682.0") << lines[i];  // 1/2 full scale, peak to peak, in mV
  }
  // The buffer's first frame in seconds: 4096 frames later each time.
  const std::string second = c.rate == 44100 ? "0.093" : "0.372";
  EXPECT_EQ(fields(lines[1])[2], "0.000");
  EXPECT_EQ(fields(lines[2])[2], second);
}

INSTANTIATE_TEST_SUITE_P(Modes, ToneReadings,
                         ::testing::Values(ModeCase{"fft", 44100, {"1001.3", "998.6"}},
                                           ModeCase{"lf", 11025, {"999.9", "999.2", "1000.6"}},
                                           ModeCase{
                                               "traditional", 44100, {"996.2", "998.8", "1001.5"}}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST(MeasureCommand, SameInputGivesTheSameBytesEveryRun) {
  TempFolder folder;
  const std::string path = folder.file("tone.wav");
  writeSoundFile(path, 44100, 2, kWav16, 8 * kBuffer, [](int64_t f, int c) {
    return sineTone(440, 44100)(f, c) * 0.7 + squareTone(3000, 44100)(f, c) * 0.1;
  });
  const CommandResult first = runMeasure({"--mode", "traditional", "--ave", "3", path}, folder);
  const CommandResult second = runMeasure({"--mode", "traditional", "--ave", "3", path}, folder);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
}

// The RMS level of a square wave is that of a sine of the same peaks times the square root of
// two; peak to peak they read the same; the counter finds the fundamental.
TEST(MeasureCommand, SquareWaveReadsItsFundamentalAndItsOwnRmsLevel) {
  TempFolder folder;
  const std::string sine = folder.file("sine.wav");
  const std::string square = folder.file("square.wav");
  writeSoundFile(sine, 44100, 2, kWav16, 3 * kBuffer, sineTone(1000, 44100));
  writeSoundFile(square, 44100, 2, kWav16, 3 * kBuffer, squareTone(1000, 44100));

  const auto squareRms = runMeasure({"--level", "rms", "--no-header", square}, folder).lines();
  const auto sineRms = runMeasure({"--level", "rms", "--no-header", sine}, folder).lines();
  const auto squarePkpk = runMeasure({"--no-header", square}, folder).lines();
  ASSERT_EQ(squareRms.size(), 3u);
  ASSERT_EQ(sineRms.size(), 3u);
  ASSERT_EQ(squarePkpk.size(), 3u);
  const double ratio = std::stod(fields(squareRms[2])[1]) / std::stod(fields(sineRms[2])[1]);
  EXPECT_NEAR(ratio, std::sqrt(2.0), 0.01);
  EXPECT_TRUE(fields(squareRms[2])[0] == "1001.3" || fields(squareRms[2])[0] == "998.6")
      << squareRms[2];
  EXPECT_EQ(fields(squarePkpk[2])[1], "682.0");
}

TEST(MeasureCommand, SilenceReadsNoFrequencyAndNoLevel) {
  TempFolder folder;
  const std::string path = folder.file("silence.wav");
  writeSoundFile(path, 44100, 2, kWav16, 3 * kBuffer, [](int64_t, int) { return 0.0; });
  for (const char* mode : {"fft", "traditional"}) {
    const CommandResult r = runMeasure({"--no-header", "--mode", mode, path}, folder);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = r.lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines) {
      EXPECT_EQ(fields(line)[0], ".0") << mode << ": " << line;
      EXPECT_EQ(fields(line)[1], ".0") << mode << ": " << line;
    }
  }
}

// The counter and the voltmeter hear only the chosen channel.
TEST(MeasureCommand, RightOptionChoosesTheRightChannel) {
  TempFolder folder;
  const std::string path = folder.file("right.wav");
  writeSoundFile(path, 44100, 2, kWav16, 3 * kBuffer, rightOnly(sineTone(1000, 44100)));

  const auto left = runMeasure({"--no-header", path}, folder).lines();
  const auto right = runMeasure({"--no-header", "--right", path}, folder).lines();
  ASSERT_EQ(left.size(), 3u);
  ASSERT_EQ(right.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fields(left[i])[1], ".0") << left[i];
    EXPECT_EQ(fields(right[i])[0], "1001.3") << right[i];
    EXPECT_EQ(fields(right[i])[1], "682.0") << right[i];
  }
}

// A mono file feeds both channels: it reads as the stereo file with the tone on both.
TEST(MeasureCommand, MonoFileReadsLikeTheSameToneOnBothChannels) {
  TempFolder folder;
  const std::string mono = folder.file("mono.wav");
  const std::string stereo = folder.file("stereo.wav");
  writeSoundFile(mono, 44100, 1, kWav16, 4 * kBuffer, sineTone(1000, 44100));
  writeSoundFile(stereo, 44100, 2, kWav16, 4 * kBuffer, sineTone(1000, 44100));
  for (const char* channel : {"--dbv", "--right"}) {
    const CommandResult m = runMeasure({channel, mono}, folder);
    const CommandResult s = runMeasure({channel, stereo}, folder);
    ASSERT_EQ(m.exitCode, 0) << m.err;
    EXPECT_EQ(m.out, s.out) << channel;
    EXPECT_EQ(m.lines().size(), 5u);
  }
}

// Floating-point samples become 16 bits on the way in: the readings match the 16-bit file's.
TEST(MeasureCommand, FloatFileReadsLikeTheSixteenBitFile) {
  TempFolder folder;
  const std::string flt = folder.file("float.wav");
  const std::string pcm = folder.file("pcm.wav");
  writeSoundFile(flt, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3 * kBuffer,
                 sineTone(1000, 44100));
  writeSoundFile(pcm, 44100, 2, kWav16, 3 * kBuffer, sineTone(1000, 44100));
  const auto f = runMeasure({"--no-header", "--level", "rms", flt}, folder).lines();
  const auto p = runMeasure({"--no-header", "--level", "rms", pcm}, folder).lines();
  ASSERT_EQ(f.size(), 3u);
  ASSERT_EQ(p.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fields(f[i])[0], fields(p[i])[0]);
    EXPECT_NEAR(std::stod(fields(f[i])[1]), std::stod(fields(p[i])[1]), 0.2);
  }
}

// FLAC and AIFF are read as well as WAV.
TEST(MeasureCommand, FlacAndAiffFilesAreRead) {
  TempFolder folder;
  for (const auto& [name, format] : {std::pair{"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                     std::pair{"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}}) {
    const std::string path = folder.file(name);
    writeSoundFile(path, 44100, 2, format, 2 * kBuffer, sineTone(1000, 44100));
    const CommandResult r = runMeasure({"--no-header", path}, folder);
    ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
    EXPECT_EQ(r.out, "1001.3, 682.0, 0.000\n1001.3, 682.0, 0.093\n") << name;
  }
}

}  // namespace
