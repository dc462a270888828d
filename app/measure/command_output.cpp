#include "app/measure/command_output.h"

#include <cmath>

#include "app/measure/measure_options.h"
#include "datalog/data_log.h"

namespace {

void printLine(std::FILE* file, std::string_view text) {
  std::fprintf(file, "%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace

void printProblem(std::FILE* err, std::string_view message) {
  std::fprintf(err, "qx7150-measure: %.*s\n", static_cast<int>(message.size()), message.data());
}

void printReading(std::FILE* out, const MeasuringInstrument& instrument, int64_t cycle,
                  double seconds, bool header) {
  if (cycle == 0 && header) printLine(out, instrument.header());
  printLine(out, instrument.line(std::llround(seconds * instrument.sampleRate())));
}

int printDeviceList(int count, const std::function<std::optional<std::string>(int)>& nameOf,
                    std::string_view unnamed, std::string_view kind, std::FILE* out,
                    std::FILE* err) {
  if (count <= 0) {
    printProblem(err,
                 "no sound " + std::string(kind) + " device found (is the sound server running?)");
    return kExitUnreadable;
  }
  for (int i = 0; i < count; ++i) {
    const auto name = nameOf(i);
    const std::string_view shown = name ? std::string_view(*name) : unnamed;
    std::fprintf(out, "%d %.*s\n", i, static_cast<int>(shown.size()), shown.data());
  }
  return kExitMeasured;
}
