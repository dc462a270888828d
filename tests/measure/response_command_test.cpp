// qx7150-measure --make-sweep and --analyse-response on files: the stimulus written, a device
// applied here (a filter chain, a clock running fast, a reference channel), the table read back
// in csv and json against the device's exact response, the picture, and every refusal.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QImage>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "measure/measure_command.h"
#include "support/response_device.h"
#include "support/temp_folder.h"

namespace {

using namespace response_device;

struct Channels {
  int rate = 0;
  std::vector<std::vector<double>> data;
};

Channels readChannels(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (file == nullptr) return {};
  std::vector<double> all(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_double(file, all.data(), info.frames);
  sf_close(file);
  Channels c{info.samplerate, std::vector<std::vector<double>>(
                                  static_cast<std::size_t>(info.channels),
                                  std::vector<double>(static_cast<std::size_t>(info.frames)))};
  for (std::size_t f = 0; f < c.data[0].size(); ++f) {
    for (std::size_t ch = 0; ch < c.data.size(); ++ch) c.data[ch][f] = all[f * c.data.size() + ch];
  }
  return c;
}

// A float WAV of the channels given (cut to the shortest).
void writeFloats(const std::string& path, int rate, const std::vector<std::vector<double>>& ch) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = static_cast<int>(ch.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  std::size_t frames = ch[0].size();
  for (const auto& c : ch) frames = std::min(frames, c.size());
  std::vector<double> all(frames * ch.size());
  for (std::size_t f = 0; f < frames; ++f) {
    for (std::size_t c = 0; c < ch.size(); ++c) all[f * ch.size() + c] = ch[c][f];
  }
  sf_writef_double(file, all.data(), static_cast<sf_count_t>(frames));
  sf_close(file);
}

std::vector<double> padded(std::vector<double> x) {
  x.resize(x.size() + 3000, 0.0);
  return x;
}

double phaseError(double deg, std::complex<double> exact) {
  return std::remainder(deg - std::arg(exact) * 180 / std::numbers::pi, 360.0);
}

class ResponseCommand : public testing::Test {
 protected:
  TempFolder folder;

  std::string makeSweep(int rate, const std::string& name = "sweep.wav",
                        const std::string& bits = "24") {
    const std::string path = folder.file(name);
    const auto r = runMeasure({"--make-sweep", path, "--response", "20:20000", "--rate",
                               std::to_string(rate), "--bits", bits},
                              folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("sweep 20..20000 Hz"), std::string::npos) << r.out;
    return path;
  }
};

TEST_F(ResponseCommand, CsvOfAChainWithDelayMatchesItsExactResponse) {
  const std::string sweep = makeSweep(44100);
  const Channels stimulus = readChannels(sweep);
  ASSERT_EQ(stimulus.data.size(), 2u);
  const auto filters = chain(44100);
  const std::string recording = folder.file("recording.wav");
  writeFloats(recording, 44100, {padded(through(filters, stimulus.data[0], 257))});
  const auto r = runMeasure({"--analyse-response", sweep, recording, "--format", "csv"}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.lines();
  ASSERT_GT(lines.size(), 200u);
  double latency = 0, ppm = 99;
  ASSERT_EQ(std::sscanf(lines[0].c_str(), "# latency_s=%lf", &latency), 1) << lines[0];
  ASSERT_EQ(std::sscanf(lines[1].c_str(), "# clock_offset_ppm=%lf", &ppm), 1) << lines[1];
  EXPECT_NEAR(latency * 44100, 257, 0.2);
  EXPECT_NEAR(ppm, 0, 0.5);
  EXPECT_EQ(lines[2], "frequency_hz,magnitude_db,phase_deg,h2_db,h3_db,h4_db,h5_db,thd_db");
  for (std::size_t i = 3; i < lines.size(); ++i) {
    double f = 0, db = 0, deg = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf,%lf,%lf", &f, &db, &deg), 3) << lines[i];
    const auto exact = chainAt(filters, f, 44100);
    EXPECT_NEAR(db, 20 * std::log10(std::abs(exact)), 0.05) << f;
    EXPECT_NEAR(phaseError(deg, exact), 0, 0.5) << f;
    // Above a fifth of the band no harmonic was swept: empty fields.
    if (f > 10000) {
      EXPECT_NE(lines[i].find(",,,,,"), std::string::npos) << lines[i];
    }
  }
}

TEST_F(ResponseCommand, JsonWithReferenceLeftTakesOutTheCardsDelayAndClock) {
  const std::string sweep = makeSweep(48000);
  const Channels stimulus = readChannels(sweep);
  const auto filters = chain(48000);
  const auto wire = through({}, stimulus.data[0], 120);
  const auto device = through(filters, wire, 333);
  const std::string recording = folder.file("two.wav");
  writeFloats(recording, 48000,
              {fastClock(padded(wire), -35e-6), fastClock(padded(device), -35e-6)});
  const auto r = runMeasure(
      {"--analyse-response", sweep, recording, "--reference", "left", "--format", "json"}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.lines();
  ASSERT_GT(lines.size(), 200u);
  const auto head = nlohmann::json::parse(lines[0]);
  EXPECT_NEAR(head.at("clock_offset_ppm").get<double>(), -35, 0.5);
  EXPECT_NEAR(head.at("latency_s").get<double>() * 48000, 333, 0.2);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto row = nlohmann::json::parse(lines[i]);
    const double f = row.at("frequency_hz").get<double>();
    if (f > 16000) break;
    const auto exact = chainAt(filters, f, 48000);
    EXPECT_NEAR(row.at("magnitude_db").get<double>(), 20 * std::log10(std::abs(exact)), 0.05) << f;
    EXPECT_NEAR(phaseError(row.at("phase_deg").get<double>(), exact), 0, 2) << f;
    EXPECT_EQ(row.at("h2_db").is_null(), 2 * f > 20000) << f;
  }
}

TEST_F(ResponseCommand, SixteenBitStimulusAnalysedAgainstItselfIsFlatAndDrawn) {
  const std::string sweep = makeSweep(48000, "sweep16.wav", "16");
  const std::string picture = folder.file("bode.png");
  const auto r =
      runMeasure({"--analyse-response", sweep, sweep, "--smooth", "6", "--plot", picture}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.lines();
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("Latency ", 0), 0u) << lines[0];
  for (std::size_t i = 2; i < lines.size(); ++i) {
    double f = 0, db = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf", &f, &db), 2) << lines[i];
    EXPECT_NEAR(db, 0, 0.05) << f;
  }
  const QImage image(QString::fromStdString(picture));
  EXPECT_EQ(image.width(), 900);
  EXPECT_EQ(image.height(), 520);
}

TEST_F(ResponseCommand, RefusesWhatItCannotAnalyseWithOneLine) {
  const std::string sweep = makeSweep(48000);
  const std::string other = makeSweep(44100, "other.wav");
  const Channels stimulus = readChannels(sweep);
  const std::string shortRecording = folder.file("short.wav");
  writeFloats(shortRecording, 48000,
              {std::vector<double>(stimulus.data[0].begin(), stimulus.data[0].end() - 20000)});
  const std::string silence = folder.file("silence.wav");
  writeFloats(silence, 48000, {std::vector<double>(stimulus.data[0].size() + 100, 0.0)});
  const std::string changed = folder.file("changed.wav");
  auto louder = stimulus.data[0];
  for (double& s : louder) s *= 1.1;
  writeFloats(changed, 48000, {louder});
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"--analyse-response", sweep, other}, 1, "is not the stimulus's"},
      {{"--analyse-response", sweep, shortRecording}, 1, "shorter than the stimulus"},
      {{"--analyse-response", sweep, silence}, 1, "the recording is silent"},
      {{"--analyse-response", silence, sweep}, 1, "is not a sweep made by"},
      {{"--analyse-response", changed, sweep}, 1, "is not a sweep made by"},
      {{"--analyse-response", sweep, other, "--reference", "left"}, 1, "is not the stimulus's"},
      {{"--analyse-response", sweep, shortRecording, "--reference", "left"}, 1, "two channels"},
      {{"--analyse-response", sweep, folder.file("none.wav")}, 1, "cannot read"},
      {{"--analyse-response", sweep}, 2, "needs STIMULUS.wav RECORDING.wav"},
      {{"--analyse-response", sweep, sweep, "--smooth", "0"}, 2, "--smooth"},
      {{"--analyse-response", sweep, sweep, "--level", "-3"}, 2, "goes with --make-sweep"},
      {{"--make-sweep", folder.file("x.wav")}, 2, "needs --response"},
      {{"--make-sweep", folder.file("x.wav"), "--response", "20:30000"}, 2, "the band must"},
      {{"--make-sweep", folder.file("x.wav"), "--response", "20:20000", "--bits", "8"},
       2,
       "--bits"},
      {{"--make-sweep", folder.file("x.wav"), "--response", "20:20000", "--plot", "a.png"},
       2,
       "goes with --analyse-response"},
  };
  for (const Case& c : cases) {
    const auto r = runMeasure(c.args, folder);
    EXPECT_EQ(r.exitCode, c.status) << c.args[0] << " " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

}  // namespace
