#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>

#include "measure_command.h"
#include "sound_files.h"

namespace {

// 1 kHz at half scale with its 2nd harmonic at -40 dBc: THD 1 %.
double toneWithSecondHarmonic(int64_t frame, int) {
  const double t = static_cast<double>(frame) / 44100;
  return 0.5 * std::sin(2 * std::numbers::pi * 1000 * t) +
         0.005 * std::sin(2 * std::numbers::pi * 2000 * t);
}

TEST(DistortionCommand, ThdColumnsReadTheHarmonicAndParseBack) {
  TempFolder folder;
  const std::string path = folder.file("tone.wav");
  writeSoundFile(path, 44100, 2, kWav16, 4 * kBuffer, toneWithSecondHarmonic);
  const CommandResult r = runMeasure({"--thd", path}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0],
            "Frequency, Level, Time, Fundamental Hz, Fundamental V, THD %, THD dB, THD+N %, "
            "THD+N dB, SINAD dB, THD < dB, THD+N(A) dB, SINAD(A) dB");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = fields(lines[i]);
    ASSERT_EQ(f.size(), 13u) << lines[i];
    EXPECT_NEAR(std::stod(f[3]), 1000, 0.05) << lines[i];
    EXPECT_NEAR(std::stod(f[4]), 0.2411, 0.0002) << lines[i];  // the voltmeter's RMS of it
    EXPECT_NEAR(std::stod(f[5]), 1.0, 0.02) << lines[i];
    EXPECT_NEAR(std::stod(f[6]), -40, 0.2) << lines[i];
    EXPECT_NEAR(std::stod(f[8]), -40, 0.2) << lines[i];
    EXPECT_NEAR(std::stod(f[9]), 40, 0.2) << lines[i];
    EXPECT_EQ(f[10], "----") << lines[i];  // THD is a number, no bound
    // A-weighted: the 2nd harmonic at 2 kHz lies where the curve gives +1.2 dB.
    EXPECT_NEAR(std::stod(f[11]), -38.8, 0.2) << lines[i];
    EXPECT_NEAR(std::stod(f[12]), 38.8, 0.2) << lines[i];
  }
}

TEST(DistortionCommand, SilenceHasNoDistortionReading) {
  TempFolder folder;
  const std::string path = folder.file("silence.wav");
  writeSoundFile(path, 44100, 2, kWav16, 2 * kBuffer, [](int64_t, int) { return 0.0; });
  const CommandResult r = runMeasure({"--thd", "--no-header", path}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const auto& line : r.lines()) {
    const auto f = fields(line);
    ASSERT_EQ(f.size(), 13u) << line;
    for (std::size_t i = 3; i < f.size(); ++i) EXPECT_EQ(f[i], "----") << line;
  }
}

// A 24-bit 96 kHz file is read at its own depth and rate: a 2nd harmonic at -100 dBc reads as
// itself (16 bits would bury it), the clean tone's floor is the file's, and 20 kHz is in the
// band; a 20 Hz tone of a long file reads its own frequency once the ring holds its periods.
TEST(DistortionCommand, FilesAreReadAtTheirOwnDepthAndRate) {
  TempFolder folder;
  const std::string path = folder.file("tone24.wav");
  const int format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  writeSoundFile(path, 96000, 2, format, 8 * kBuffer, [](int64_t frame, int) {
    const double w = 2 * std::numbers::pi * 1000 * static_cast<double>(frame) / 96000;
    return 0.891 * std::sin(w) + 0.891e-5 * std::sin(2 * w);
  });
  const CommandResult r = runMeasure({"--thd", "--format", "json", path}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto last = nlohmann::json::parse(r.lines().back());
  EXPECT_NEAR(last.at("fundamental_hz").get<double>(), 1000, 0.01);
  EXPECT_NEAR(last.at("thd_db").get<double>(), -100, 1);
  EXPECT_LT(last.at("thdn_db").get<double>(), -99);  // the harmonic, not 16 bits' -92 dB

  const std::string low = folder.file("low.wav");
  writeSoundFile(low, 44100, 2, format, 100 * kBuffer, [](int64_t frame, int) {
    const double w = 2 * std::numbers::pi * 20 * static_cast<double>(frame) / 44100;
    return 0.5 * std::sin(w) + 0.005 * std::sin(3 * w);
  });
  const CommandResult lowRun = runMeasure({"--thd", "--format", "json", low}, folder);
  ASSERT_EQ(lowRun.exitCode, 0) << lowRun.err;
  const auto lowLast = nlohmann::json::parse(lowRun.lines().back());
  EXPECT_NEAR(lowLast.at("fundamental_hz").get<double>(), 20, 0.01);
  EXPECT_NEAR(lowLast.at("fundamental_v").get<double>(), 0.2411, 0.0003);
  EXPECT_NEAR(lowLast.at("thd_db").get<double>(), -40, 0.3);
  // The first cycles hold too few periods of it: no reading rather than a wrong one.
  EXPECT_TRUE(nlohmann::json::parse(lowRun.lines().front()).at("thd_db").is_null());
}

// The readings are the channel's that L/R selects, from the first cycle to the last.
TEST(DistortionCommand, RightChannelIsReadWithItsOwnTone) {
  TempFolder folder;
  const std::string path = folder.file("stereo.wav");
  writeSoundFile(path, 44100, 2, kWav16, 6 * kBuffer, [](int64_t frame, int channel) {
    const double t = static_cast<double>(frame) / 44100;
    return channel == 0 ? 0.5 * std::sin(2 * std::numbers::pi * 1000 * t)
                        : 0.3 * std::sin(2 * std::numbers::pi * 750 * t);
  });
  const CommandResult r = runMeasure({"--thd", "--right", "--format", "json", path}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines().size(), 6u);
  for (const std::string& line : r.lines()) {
    EXPECT_NEAR(nlohmann::json::parse(line).at("fundamental_hz").get<double>(), 750, 0.01) << line;
  }
}

int pixelsOfColour(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour ? 1 : 0;
  }
  return count;
}

// Both pictures at their size, with the curve drawn in its colour.
TEST(DistortionCommand, PlotAndSpectrumPicturesAreDrawn) {
  TempFolder folder;
  const std::string path = folder.file("tone.wav");
  writeSoundFile(path, 44100, 2, kWav16, 20 * kBuffer, toneWithSecondHarmonic);
  const std::string plot = folder.file("plot.png");
  const std::string spectrum = folder.file("spectrum.png");
  const std::string svg = folder.file("spectrum.svg");
  // Without XDG_RUNTIME_DIR, as under sudo or in a container: Qt's start-up notice about it
  // stays out of the error output.
  const CommandResult r = runProgram(
      "/usr/bin/env",
      {"-u", "XDG_RUNTIME_DIR", QX7150_MEASURE, "--plot", plot, "--spectrum", spectrum, path},
      folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines().size(), 21u);
  const QRgb blue = qRgb(0, 0x50, 0xc8);  // the curves' colour
  for (const std::string& picture : {plot, spectrum}) {
    const QImage image(QString::fromStdString(picture));
    ASSERT_FALSE(image.isNull()) << picture;
    EXPECT_EQ(image.width(), 900) << picture;
    EXPECT_EQ(image.height(), 520) << picture;
    EXPECT_GT(pixelsOfColour(image, blue), 100) << picture;
  }
  ASSERT_EQ(runMeasure({"--spectrum", svg, path}, folder).exitCode, 0);
  EXPECT_NE(readFileBytes(svg).find("<svg"), std::string::npos);
}

TEST(DistortionCommand, PictureProblemsAreTold) {
  TempFolder folder;
  const std::string path = folder.file("tone.wav");
  writeSoundFile(path, 44100, 2, kWav16, kBuffer, toneWithSecondHarmonic);
  const CommandResult wrongName = runMeasure({"--plot", folder.file("plot.jpg"), path}, folder);
  EXPECT_EQ(wrongName.exitCode, 2);
  EXPECT_NE(wrongName.err.find(".png or .svg"), std::string::npos) << wrongName.err;
  const CommandResult noFolder =
      runMeasure({"--spectrum", folder.file("missing/spectrum.png"), path}, folder);
  // Refused before anything is measured, in one line.
  EXPECT_EQ(noFolder.exitCode, 1);
  EXPECT_EQ(noFolder.out, "");
  EXPECT_EQ(noFolder.err, "qx7150-measure: cannot write " + folder.file("missing/spectrum.png") +
                              " (--spectrum): no folder " + folder.file("missing") + "\n");
}

}  // namespace
