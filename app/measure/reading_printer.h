#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/measure/measure_options.h"
#include "app/measure/measuring_instrument.h"

// Prints each cycle's readings in the form asked for: the data log's header and lines (text),
// a header of named columns and one row per cycle (csv), or one JSON object per cycle (json).
class ReadingPrinter {
 public:
  ReadingPrinter(OutputFormat format, bool header, std::FILE* out)
      : format_(format), header_(header), out_(out) {}

  // The reading of cycle `cycle` (0 the first), after the header when it is the first.
  void print(MeasuringInstrument& instrument, int64_t cycle);

 private:
  OutputFormat format_;
  bool header_;
  std::FILE* out_;
};

// The csv form's header row.
inline constexpr std::string_view kCsvHeader =
    "time_s,frequency_hz,period_s,level_v,level_dbv,frequency_text,level_text,frequency_unit,"
    "level_unit";

// One cycle's csv row and JSON object, in SI units at full precision.
std::string csvRow(MeasuringInstrument& instrument, int64_t startFrame);
std::string jsonLine(MeasuringInstrument& instrument, int64_t startFrame);
