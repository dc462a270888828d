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

  // The reading of cycle `cycle` (0 the first) of a file, its buffer starting at frame
  // cycle * 4096; after the header when it is the first.
  void print(MeasuringInstrument& instrument, int64_t cycle);
  // The reading of cycle `cycle` of a live input, its buffer starting `seconds` after the
  // command started.
  void print(MeasuringInstrument& instrument, int64_t cycle, double seconds);
  // A break in capture `seconds` after the command started: in csv a row with the time alone,
  // in json an object with the time and null values. The data log's lines show none.
  void printGap(MeasuringInstrument& instrument, double seconds);

 private:
  void printHeader(MeasuringInstrument& instrument);

  OutputFormat format_;
  bool header_;
  std::FILE* out_;
  bool headerDone_ = false;
};

// The csv form's header row.
inline constexpr std::string_view kCsvHeader =
    "time_s,frequency_hz,period_s,level_v,level_dbv,frequency_text,level_text,frequency_unit,"
    "level_unit";

// One cycle's csv row and JSON object, in SI units at full precision, its buffer starting
// `seconds` into the input. While high resolution is on, the frequency and period are its own,
// as the display shows them; without a signal on the selected channel they are none.
std::string csvRow(MeasuringInstrument& instrument, double seconds);
std::string jsonLine(MeasuringInstrument& instrument, double seconds);
// The same for a break in capture: the time, and no reading.
std::string csvGapRow(MeasuringInstrument& instrument, double seconds);
std::string jsonGapLine(MeasuringInstrument& instrument, double seconds);
