#include "app/measure/reading_printer.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "app/measure/command_output.h"
#include "audio/cycle_reading.h"

namespace {

// The shortest text that reads back as the same double.
std::string exact(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string csvNumber(std::optional<double> value) {
  return value ? exact(*value) : std::string();
}

// A field quoted when it holds a comma, a quote or a line break, a quote in it written twice.
std::string csvText(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

nlohmann::ordered_json jsonNumber(std::optional<double> value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// The distortion figures of the last cycle when --thd asked for them, else none.
const DistortionFigures* distortionFiguresOf(const MeasuringInstrument& instrument) {
  const CycleAnalysis* analysis = instrument.analysis();
  return analysis != nullptr && analysis->distortion() ? &analysis->figures() : nullptr;
}

// The meters' columns when --flutter or --noise asked for them, else none.
const FlutterNoiseColumns* metersOf(const MeasuringInstrument& instrument) {
  const CycleAnalysis* analysis = instrument.analysis();
  return analysis != nullptr ? analysis->meters() : nullptr;
}

CycleReading shownReading(MeasuringInstrument& instrument) {
  return cycleReading(instrument.state(), &instrument.highResolution());
}

// The high-resolution reading's standard uncertainty as frequency and as period, when --hires
// asked for the reading; none while it holds no reading.
struct Uncertainty {
  bool asked = false;
  std::optional<double> hertz;
  std::optional<double> seconds;
};

Uncertainty uncertaintyOf(MeasuringInstrument& instrument) {
  const HighResolutionCounter& hires = instrument.highResolution();
  Uncertainty u{hires.on(), hires.uncertaintyHertz(), std::nullopt};
  const auto hertz = hires.hertz();
  if (u.hertz && hertz && *hertz > 0) u.seconds = *u.hertz / (*hertz * *hertz);
  return u;
}

}  // namespace

std::string csvRow(MeasuringInstrument& instrument, double seconds) {
  const InstrumentState& state = instrument.state();
  const CycleReading r = shownReading(instrument);
  WindowServices& panel = instrument.panel();
  std::string row = exact(seconds);
  for (const auto& value : {r.frequencyHz, r.periodS, r.levelV, r.levelDbv}) {
    row += ',' + csvNumber(value);
  }
  row += ',' + csvText(state.FreqText.view());
  row += ',' + csvText(state.LevelText.view());
  row += ',' + csvText(panel.text(PanelElement::Label1));
  row += ',' + csvText(panel.text(PanelElement::Label23));
  if (const DistortionFigures* figures = distortionFiguresOf(instrument)) {
    for (const auto& value : *figures) row += ',' + csvNumber(value);
  }
  if (const Uncertainty u = uncertaintyOf(instrument); u.asked) {
    row += ',' + csvNumber(u.hertz) + ',' + csvNumber(u.seconds);
  }
  if (const MeterReadings* meters = instrument.meters()) {
    for (const auto& value : meters->figures()) row += ',' + csvNumber(value);
  }
  if (const FlutterNoiseColumns* meters = metersOf(instrument)) {
    for (int i = 0; i < meters->count(); ++i) row += ',' + csvNumber(meters->value(i));
  }
  return row;
}

std::string csvGapRow(MeasuringInstrument& instrument, double seconds) {
  std::string row = exact(seconds);
  int columns = 8 + (distortionFiguresOf(instrument) != nullptr ? kDistortionFigureCount : 0);
  if (uncertaintyOf(instrument).asked) columns += 2;
  if (const MeterReadings* meters = instrument.meters()) {
    columns += static_cast<int>(meters->names().size());
  }
  if (const FlutterNoiseColumns* meters = metersOf(instrument)) columns += meters->count();
  row.append(static_cast<std::size_t>(columns), ',');
  return row;
}

std::string jsonLine(MeasuringInstrument& instrument, double seconds) {
  const InstrumentState& state = instrument.state();
  const CycleReading r = shownReading(instrument);
  WindowServices& panel = instrument.panel();
  nlohmann::ordered_json line;
  line["time_s"] = seconds;
  line["frequency_hz"] = jsonNumber(r.frequencyHz);
  line["period_s"] = jsonNumber(r.periodS);
  line["level_v"] = jsonNumber(r.levelV);
  line["level_dbv"] = jsonNumber(r.levelDbv);
  line["frequency_text"] = state.FreqText.str();
  line["level_text"] = state.LevelText.str();
  line["frequency_unit"] = panel.text(PanelElement::Label1);
  line["level_unit"] = panel.text(PanelElement::Label23);
  if (const DistortionFigures* figures = distortionFiguresOf(instrument)) {
    for (int i = 0; i < kDistortionFigureCount; ++i) {
      line[std::string(kDistortionFigureNames[i])] = jsonNumber((*figures)[i]);
    }
  }
  if (const Uncertainty u = uncertaintyOf(instrument); u.asked) {
    line["frequency_uncertainty_hz"] = jsonNumber(u.hertz);
    line["period_uncertainty_s"] = jsonNumber(u.seconds);
  }
  if (const MeterReadings* meters = instrument.meters()) {
    const auto figures = meters->figures();
    for (std::size_t i = 0; i < figures.size(); ++i) {
      line[std::string(meters->names()[i])] = jsonNumber(figures[i]);
    }
  }
  if (const FlutterNoiseColumns* meters = metersOf(instrument)) {
    for (int i = 0; i < meters->count(); ++i) {
      line[std::string(meters->name(i))] = jsonNumber(meters->value(i));
    }
  }
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string jsonGapLine(MeasuringInstrument& instrument, double seconds) {
  nlohmann::ordered_json line;
  line["time_s"] = seconds;
  for (const char* name : {"frequency_hz", "period_s", "level_v", "level_dbv", "frequency_text",
                           "level_text", "frequency_unit", "level_unit"}) {
    line[name] = nullptr;
  }
  if (distortionFiguresOf(instrument) != nullptr) {
    for (const std::string_view name : kDistortionFigureNames) line[std::string(name)] = nullptr;
  }
  if (uncertaintyOf(instrument).asked) {
    line["frequency_uncertainty_hz"] = nullptr;
    line["period_uncertainty_s"] = nullptr;
  }
  if (const MeterReadings* meters = instrument.meters()) {
    for (const std::string_view name : meters->names()) line[std::string(name)] = nullptr;
  }
  if (const FlutterNoiseColumns* meters = metersOf(instrument)) {
    for (int i = 0; i < meters->count(); ++i) line[std::string(meters->name(i))] = nullptr;
  }
  return line.dump();
}

void ReadingPrinter::printHeader(MeasuringInstrument& instrument) {
  if (headerDone_ || format_ != OutputFormat::Csv) return;
  headerDone_ = true;
  if (!header_) return;
  std::string names(kCsvHeader);
  if (distortionFiguresOf(instrument) != nullptr) {
    for (const std::string_view name : kDistortionFigureNames) names.append(",").append(name);
  }
  if (instrument.highResolution().on()) {
    names.append(",frequency_uncertainty_hz,period_uncertainty_s");
  }
  if (const MeterReadings* meters = instrument.meters()) {
    for (const std::string_view name : meters->names()) names.append(",").append(name);
  }
  if (const FlutterNoiseColumns* meters = metersOf(instrument)) {
    for (int i = 0; i < meters->count(); ++i) names.append(",").append(meters->name(i));
  }
  std::fprintf(out_, "%s\n", names.c_str());
}

void ReadingPrinter::print(MeasuringInstrument& instrument, int64_t cycle) {
  const int64_t startFrame = cycle * kBufferFrames;
  print(instrument, cycle, static_cast<double>(startFrame) / instrument.sampleRate());
}

void ReadingPrinter::print(MeasuringInstrument& instrument, int64_t cycle, double seconds) {
  switch (format_) {
    case OutputFormat::Text:
      printReading(out_, instrument, cycle, seconds, header_);
      return;
    case OutputFormat::Csv:
      printHeader(instrument);
      std::fprintf(out_, "%s\n", csvRow(instrument, seconds).c_str());
      return;
    case OutputFormat::Json:
      std::fprintf(out_, "%s\n", jsonLine(instrument, seconds).c_str());
      return;
  }
}

void ReadingPrinter::printGap(MeasuringInstrument& instrument, double seconds) {
  switch (format_) {
    case OutputFormat::Text:
      return;
    case OutputFormat::Csv:
      printHeader(instrument);
      std::fprintf(out_, "%s\n", csvGapRow(instrument, seconds).c_str());
      return;
    case OutputFormat::Json:
      std::fprintf(out_, "%s\n", jsonGapLine(instrument, seconds).c_str());
      return;
  }
}
