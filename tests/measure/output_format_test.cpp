// The real command's machine-readable output, parsed back, and files at other sample rates,
// converted to the instrument's rate before they are measured.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

#include "app/measure/cycle_analysis.h"
#include "app/measure/measuring_instrument.h"
#include "app/measure/reading_printer.h"
#include "measure/measure_command.h"
#include "measure/sound_files.h"

namespace {

// Hertz per bin of the FFT mode at 44100 samples/s.
constexpr double kBinHz = 44100.0 / 16384;

using Row = std::map<std::string, std::string>;

std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> result;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) result.push_back(field);
  if (!line.empty() && line.back() == ',') result.push_back("");
  return result;
}

// The rows of csv output by their header's column names.
std::vector<Row> csvRows(const CommandResult& r) {
  const auto lines = r.lines();
  std::vector<Row> rows;
  if (lines.empty()) return rows;
  const auto names = csvFields(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto values = csvFields(lines[i]);
    EXPECT_EQ(values.size(), names.size()) << lines[i];
    Row row;
    for (std::size_t c = 0; c < names.size() && c < values.size(); ++c) row[names[c]] = values[c];
    rows.push_back(row);
  }
  return rows;
}

TEST(OutputFormat, CsvHasNamedColumnsInSiUnitsAndOneRowPerCycle) {
  TempFolder folder;
  const std::string path = folder.file("tone.wav");
  writeSoundFile(path, 44100, 2, kWav16, 4 * kBuffer, sineTone(1000, 44100));
  const CommandResult text = runMeasure({"--no-header", path}, folder);
  const CommandResult r = runMeasure({"--format", "csv", path}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.lines().at(0).rfind("time_s,frequency_hz,period_s,level_v,level_dbv,"
                                  "frequency_text,level_text",
                                  0),
            0u);
  const auto rows = csvRows(r);
  ASSERT_EQ(rows.size(), 4u) << r.out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const double hz = std::stod(row.at("frequency_hz"));
    const double volts = std::stod(row.at("level_v"));
    EXPECT_NEAR(hz, 1000, kBinHz);
    EXPECT_NEAR(std::stod(row.at("period_s")), 1 / hz, 1e-12);
    EXPECT_NEAR(volts, 0.682, 0.0005);
    EXPECT_NEAR(std::stod(row.at("level_dbv")), 20 * std::log10(volts), 1e-9);
    EXPECT_NEAR(std::stod(row.at("time_s")), i * kBuffer / 44100.0, 1e-12);
    // The display texts are those of the text output, with their units.
    const auto shown = fields(text.lines().at(i));
    EXPECT_EQ(row.at("frequency_text"), shown[0]);
    EXPECT_EQ(row.at("level_text"), shown[1]);
    EXPECT_EQ(row.at("frequency_unit"), "Hz");
    EXPECT_EQ(row.at("level_unit"), "mV");
  }
}

TEST(OutputFormat, JsonLinesWithNullWhereThereIsNoValue) {
  TempFolder folder;
  const std::string tone = folder.file("tone.wav");
  writeSoundFile(tone, 44100, 2, kWav16, 3 * kBuffer, sineTone(1000, 44100));
  const CommandResult r = runMeasure({"--format=json", "--level", "rms", tone}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines().size(), 3u) << r.out;
  for (const std::string& line : r.lines()) {
    const auto object = nlohmann::json::parse(line);
    EXPECT_NEAR(object.at("frequency_hz").get<double>(), 1000, kBinHz);
    EXPECT_NEAR(object.at("level_v").get<double>(), 0.5 / std::sqrt(2.0) * 0.682, 0.002);
    EXPECT_EQ(object.at("level_unit"), "mV");
    EXPECT_EQ(object.at("frequency_unit"), "Hz");
  }

  const std::string silence = folder.file("silence.wav");
  writeSoundFile(silence, 44100, 2, kWav16, kBuffer, [](int64_t, int) { return 0.0; });
  const CommandResult quiet = runMeasure({"--format", "json", silence}, folder);
  ASSERT_EQ(quiet.lines().size(), 1u) << quiet.out;
  const auto object = nlohmann::json::parse(quiet.lines()[0]);
  // No signal, no frequency, whatever the display keeps; the silent input's level is 0 V.
  EXPECT_TRUE(object.at("frequency_hz").is_null());
  EXPECT_TRUE(object.at("period_s").is_null());
  EXPECT_EQ(object.at("level_v").get<double>(), 0);
  EXPECT_TRUE(object.at("level_dbv").is_null());
  const CommandResult quietCsv = runMeasure({"--format", "csv", "--dbv", silence}, folder);
  const auto rows = csvRows(quietCsv);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("level_v"), "");
  EXPECT_EQ(rows[0].at("level_text"), "----");
}

// 1 kHz at half scale with its 2nd harmonic at -40 dBc: THD 1 %.
double toneWithSecondHarmonic(int64_t frame, int) {
  const double t = static_cast<double>(frame) / 44100;
  return 0.5 * std::sin(2 * std::numbers::pi * 1000 * t) +
         0.005 * std::sin(2 * std::numbers::pi * 2000 * t);
}

// --thd adds the distortion figures under their names, in csv and json alike; silence has none.
TEST(OutputFormat, DistortionFiguresUnderTheirNames) {
  TempFolder folder;
  const std::string tone = folder.file("tone.wav");
  writeSoundFile(tone, 44100, 2, kWav16, 3 * kBuffer, toneWithSecondHarmonic);
  const std::vector<std::string> names = {
      "fundamental_hz", "fundamental_v", "thd_percent",        "thd_db",    "thdn_percent",
      "thdn_db",        "sinad_db",      "thd_db_upper_bound", "thdn_a_db", "sinad_a_db"};
  const CommandResult csv = runMeasure({"--thd", "--format", "csv", tone}, folder);
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const auto header = csvFields(csv.lines().at(0));
  ASSERT_EQ(header.size(), 9u + names.size());
  EXPECT_TRUE(std::equal(names.begin(), names.end(), header.begin() + 9)) << csv.lines()[0];
  const CommandResult json = runMeasure({"--thd", "--format", "json", tone}, folder);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto rows = csvRows(csv);
  ASSERT_EQ(rows.size(), 3u) << csv.out;
  ASSERT_EQ(json.lines().size(), 3u) << json.out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto object = nlohmann::json::parse(json.lines()[i]);
    for (const std::string& name : names) {
      if (name == "thd_db_upper_bound") {  // THD is a number here: no bound
        EXPECT_EQ(rows[i].at(name), "");
        EXPECT_TRUE(object.at(name).is_null());
        continue;
      }
      EXPECT_EQ(std::stod(rows[i].at(name)), object.at(name).get<double>()) << name;
    }
    EXPECT_NEAR(object.at("fundamental_hz").get<double>(), 1000, 0.05);
    EXPECT_NEAR(object.at("thd_percent").get<double>(), 1.0, 0.02);
    EXPECT_NEAR(object.at("thd_db").get<double>(), -40, 0.2);
    EXPECT_NEAR(object.at("sinad_db").get<double>(), 40, 0.2);
  }
  // Without --thd there are no such columns.
  EXPECT_EQ(csvFields(runMeasure({"--format", "csv", tone}, folder).lines().at(0)).size(), 9u);

  const std::string silence = folder.file("silence.wav");
  writeSoundFile(silence, 44100, 2, kWav16, kBuffer, [](int64_t, int) { return 0.0; });
  const auto quiet = csvRows(runMeasure({"--thd", "--format", "csv", silence}, folder));
  ASSERT_EQ(quiet.size(), 1u);
  const auto quietJson =
      nlohmann::json::parse(runMeasure({"--thd", "--format", "json", silence}, folder).out);
  for (const std::string& name : names) {
    EXPECT_EQ(quiet[0].at(name), "") << name;
    EXPECT_TRUE(quietJson.at(name).is_null()) << name;
  }
}

// A break in live capture is a row with its time and no values, as wide as the header.
TEST(OutputFormat, AGapIsARowWithTheTimeAlone) {
  MeasureOptions options;
  for (const bool thd : {false, true}) {
    options.thd = thd;
    CycleAnalysis analysis(options);
    MeasuringInstrument instrument(options, &analysis);
    instrument.measure(
        std::span<const int16_t, kBufferSamples>(instrument.state().SampleBuffer, kBufferSamples));
    const std::size_t columns = 9 + (thd ? kDistortionFigureCount : 0);
    const auto gap = csvFields(csvGapRow(instrument, 2.5));
    ASSERT_EQ(gap.size(), columns);
    EXPECT_EQ(gap[0], "2.5");
    EXPECT_TRUE(std::all_of(gap.begin() + 1, gap.end(), [](const auto& f) { return f.empty(); }));
    EXPECT_EQ(csvFields(csvRow(instrument, 2.5)).size(), columns);
    const auto object = nlohmann::json::parse(jsonGapLine(instrument, 2.5));
    EXPECT_EQ(object.size(), columns);
    EXPECT_EQ(object.at("time_s").get<double>(), 2.5);
    EXPECT_TRUE(object.at("frequency_hz").is_null());
    EXPECT_TRUE(object.at("level_text").is_null());
  }
}

// The frequency of each cycle, from csv output.
std::vector<double> frequencies(const CommandResult& r) {
  std::vector<double> result;
  for (const Row& row : csvRows(r)) result.push_back(std::stod(row.at("frequency_hz")));
  return result;
}

struct RateCase {
  int rate;
  const char* mode;
  int instrumentRate;
};

void PrintTo(const RateCase& c, std::ostream* os) {
  *os << c.rate << " " << c.mode;
}

class ConvertedRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(ConvertedRate, ReadsLikeTheFileAtTheInstrumentsRateWithinOneBin) {
  const RateCase& c = GetParam();
  TempFolder folder;
  const double seconds = 1.0;
  const std::string reference = folder.file("reference.wav");
  const std::string other = folder.file("other.wav");
  writeSoundFile(reference, c.instrumentRate, 2, kWav16,
                 static_cast<int64_t>(seconds * c.instrumentRate),
                 sineTone(1000, c.instrumentRate));
  writeSoundFile(other, c.rate, 2, kWav16, static_cast<int64_t>(seconds * c.rate),
                 sineTone(1000, c.rate));
  const CommandResult expected =
      runMeasure({"--format", "csv", "--mode", c.mode, reference}, folder);
  const CommandResult r = runMeasure({"--format", "csv", "--mode", c.mode, other}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("converted"), std::string::npos) << r.err;
  const auto want = frequencies(expected);
  const auto got = frequencies(r);
  ASSERT_FALSE(got.empty());
  // The conversion's tail may add a cycle.
  ASSERT_GE(got.size(), want.size()) << r.out;
  ASSERT_LE(got.size(), want.size() + 1) << r.out;
  const double bin = kBinHz * c.instrumentRate / 44100.0;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], bin) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, ConvertedRate,
    ::testing::Values(RateCase{48000, "fft", 44100}, RateCase{96000, "fft", 44100},
                      RateCase{22050, "fft", 44100}, RateCase{8000, "fft", 44100},
                      RateCase{44100, "lf", 11025}),
    [](const auto& info) { return std::to_string(info.param.rate) + "_" + info.param.mode; });

}  // namespace
