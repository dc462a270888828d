#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/measure/measure_options.h"
#include "measure_command.h"

namespace {

ParsedOptions parse(std::vector<std::string_view> args) {
  return parseMeasureOptions(args);
}

TEST(GenerateOptions, ReadTheSignalAndTheFile) {
  const ParsedOptions parsed = parse({"--generate", "sine:997:-1", "--to", "a.WAV", "--bits=16",
                                      "--seconds", "2.5", "--rate", "96000"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const MeasureOptions& o = *parsed.options;
  EXPECT_EQ(o.action, MeasureOptions::Action::Generate);
  ASSERT_TRUE(o.generate.signal);
  EXPECT_EQ(o.generate.signal->frequencyHz, 997);
  EXPECT_EQ(o.generate.signal->levelDbfs, -1);
  EXPECT_EQ(o.generate.toPath, "a.WAV");
  EXPECT_EQ(o.generate.bits, 16);
  EXPECT_EQ(o.generate.seconds, 2.5);
  EXPECT_EQ(o.generate.sampleRate, 96000);
  // Measuring is untouched by the generator's defaults.
  EXPECT_EQ(parse({"x.wav"}).options->action, MeasureOptions::Action::MeasureFile);
}

TEST(GenerateOptions, RefuseWithOneLine) {
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{"--generate", "sine:1000"}, "--generate needs --to FILE.wav"},
      {{"--generate", "saw:1000", "--to", "a.wav"}, "unknown signal \"saw:1000\""},
      {{"--generate", "sine:1000:+3", "--to", "a.wav"}, "bad level in \"sine:1000:+3\""},
      {{"--generate", "sine:1000", "--to", "a.flac"}, "the file for --to must be a .wav file"},
      {{"--generate", "sine:1000", "--to", "a.wav", "--bits", "20"}, "bad number for --bits"},
      {{"--generate", "sine:1000", "--to", "a.wav", "--bits", "8"}, "bad number for --bits"},
      {{"--generate", "sine:1000", "--to", "a.wav", "--seconds", "0"}, "bad number for --seconds"},
      {{"--generate", "sine:1000", "--to", "a.wav", "--seconds", "3601"},
       "bad number for --seconds"},
      {{"--generate", "sine:1000", "--to", "a.wav", "--rate", "7999"}, "bad number for --rate"},
      {{"--generate", "sine:1000", "--to", "a.wav", "--seconds", "1e-6"}, "--seconds gives no"},
      {{"--generate", "sine:30000", "--to", "a.wav"}, "cannot generate that signal at 48000"},
      {{"--generate", "ccif", "--to", "a.wav", "--rate", "32000"},
       "cannot generate that signal at 32000 samples/s: the CCIF"},
      {{"--generate", "noise", "--to", "a.wav", "--rate", "384000", "--bits", "32", "--seconds",
        "3600"},
       "too long for a WAV file (4 GiB): at most 1398 s"},
      {{"--generate", "sine:1000", "--to", "a.wav", "in.wav"}, "--generate writes a file"},
      {{"--generate", "sine:1000", "--to", "a.wav", "--device", "0"}, "--generate writes a file"},
      {{"--to", "a.wav", "in.wav"}, "--to goes with --generate"},
      {{"--bits", "16", "in.wav"}, "--bits goes with --generate"},
      {{"--seconds", "3", "in.wav"}, "--seconds goes with --generate"},
      {{"--rate", "44100", "in.wav"}, "--rate goes with --generate"},
  };
  for (const auto& [args, start] : cases) {
    const ParsedOptions parsed = parse(args);
    EXPECT_FALSE(parsed.options) << start;
    EXPECT_TRUE(parsed.error.starts_with(start)) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}

// The command's own failures: one line on the standard error, nothing on the standard output,
// and no file left behind.
TEST(GenerateCommand, FailsWithOneLineAndLeavesNoFile) {
  TempFolder folder;
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  const std::string missing = folder.file("no-such-folder/a.wav");
  const Case cases[] = {
      {{"--generate", "sine:1000", "--to", missing}, 1, "cannot"},
      {{"--generate", "sine", "--to", folder.file("b.wav")}, 2, "bad signal \"sine\""},
      {{"--generate", "pink", "--to", folder.file("c.wav"), "--bits", "12"}, 2, "bad number"},
  };
  for (const Case& c : cases) {
    const CommandResult r = runMeasure(c.args, folder);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(std::filesystem::exists(folder.file("b.wav")));
  EXPECT_FALSE(std::filesystem::exists(folder.file("c.wav")));
}

struct SoundFile {
  SF_INFO info{};
  std::vector<double> left;
};

SoundFile readLeft(const std::string& path) {
  SoundFile file;
  SNDFILE* in = sf_open(path.c_str(), SFM_READ, &file.info);
  if (in == nullptr) return file;
  std::vector<double> frames(static_cast<size_t>(file.info.frames * file.info.channels));
  sf_readf_double(in, frames.data(), file.info.frames);
  sf_close(in);
  for (size_t i = 0; i < frames.size(); i += static_cast<size_t>(file.info.channels)) {
    file.left.push_back(frames[i]);
  }
  return file;
}

// THD+N by an independent least-squares fit: the sine of the known frequency (its sine and
// cosine parts) and a constant taken out, the rest against the sine, in dB over the whole band.
double fittedThdnDb(const std::vector<double>& x, double hertz, double rate) {
  double sums[3][3] = {};
  double projections[3] = {};
  std::vector<std::array<double, 3>> basis(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const double angle = 2 * std::numbers::pi * hertz * double(i) / rate;
    basis[i] = {std::sin(angle), std::cos(angle), 1};
    for (int j = 0; j < 3; ++j) {
      projections[j] += basis[i][j] * x[i];
      for (int k = 0; k < 3; ++k) sums[j][k] += basis[i][j] * basis[i][k];
    }
  }
  // Solve the 3 x 3 normal equations by Cramer's rule.
  const auto det = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double whole = det(sums);
  double coefficients[3];
  for (int j = 0; j < 3; ++j) {
    double m[3][3];
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) m[r][k] = k == j ? projections[r] : sums[r][k];
    }
    coefficients[j] = det(m) / whole;
  }
  double residual = 0;
  double tone = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double fitted = coefficients[0] * basis[i][0] + coefficients[1] * basis[i][1];
    tone += fitted * fitted;
    const double rest = x[i] - fitted - coefficients[2];
    residual += rest * rest;
  }
  return 10 * std::log10(residual / tone);
}

// The THD+N dB column of every line of `--thd --format csv`.
std::vector<double> thdnColumn(const CommandResult& r) {
  std::vector<double> values;
  const auto lines = r.lines();
  if (lines.empty()) return values;
  std::vector<std::string> names;
  std::istringstream header(lines[0]);
  for (std::string name; std::getline(header, name, ',');) names.push_back(name);
  const auto column = std::find(names.begin(), names.end(), "thdn_db") - names.begin();
  for (size_t i = 1; i < lines.size(); ++i) {
    std::istringstream row(lines[i]);
    std::string cell;
    for (long c = 0; c <= column; ++c) std::getline(row, cell, ',');
    values.push_back(std::stod(cell));
  }
  return values;
}

// The goals: a -1 dBFS 1 kHz sine in a float file lies below -140 dB THD+N; in a 16-bit file
// its THD+N is the TPDF dither's floor within 1 dB. The floor: rounding's step^2 / 12 and the
// dither's 2 step^2 / 12 give a noise of step^2 / 4 spread evenly up to half the rate, step =
// 2^-15 of full scale, against the sine's 10^(-1/20)^2 / 2: -92.32 dB over the whole band,
// and over the instrument's 20 Hz .. 20 kHz at 48 kHz (19980 of 24000 Hz) -93.12 dB.
TEST(GenerateCommand, SineFilesMeetTheirDistortionGoals) {
  struct Case {
    int bits;
    int format;
    double measuredFloor;  // the instrument's band: most, or the floor it must lie within 1 dB of
    double fittedFloor;    // the whole band
    bool floor;            // a floor to be met within 1 dB, not only a bound to lie below
  };
  const double tonePower = std::pow(10, -1.0 / 10) / 2;
  const double ditherPower = std::ldexp(1.0, -30) / 4;
  const double fullBand = 10 * std::log10(ditherPower / tonePower);
  const double inBand = 10 * std::log10(ditherPower * 19980 / 24000 / tonePower);
  const Case cases[] = {
      {32, SF_FORMAT_FLOAT, -140, -140, false},
      {16, SF_FORMAT_PCM_16, inBand, fullBand, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    TempFolder folder;
    const std::string path = folder.file("sine.wav");
    const CommandResult made = runMeasure({"--generate", "sine:1000:-1", "--to", path, "--bits",
                                           std::to_string(c.bits), "--seconds", "3"},
                                          folder);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(made.out.empty() && made.err.empty()) << made.out << made.err;
    const SoundFile file = readLeft(path);
    EXPECT_EQ(file.info.samplerate, 48000);
    EXPECT_EQ(file.info.channels, 2);
    EXPECT_EQ(file.info.frames, 3 * 48000);
    EXPECT_EQ(file.info.format & SF_FORMAT_SUBMASK, c.format);
    const double fitted = fittedThdnDb(file.left, 1000, 48000);
    const CommandResult read = runMeasure({"--thd", "--format", "csv", path}, folder);
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const std::vector<double> readings = thdnColumn(read);
    ASSERT_GE(readings.size(), 20u);
    if (c.floor) {
      EXPECT_NEAR(fitted, c.fittedFloor, 0.3);  // 0.3 dB: the floor of 144000 samples
      for (double reading : readings) EXPECT_NEAR(reading, c.measuredFloor, 1);
    } else {
      EXPECT_LT(fitted, c.fittedFloor);
      for (double reading : readings) EXPECT_LT(reading, c.measuredFloor);
    }
  }
}

}  // namespace
