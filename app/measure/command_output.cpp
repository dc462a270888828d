#include "app/measure/command_output.h"

#include <cmath>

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
