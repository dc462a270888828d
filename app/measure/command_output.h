#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "app/measure/measuring_instrument.h"

// What qx7150-measure prints: a problem as one line on the standard error, the readings on the
// standard output.

// "qx7150-measure: " and the message, as one line.
void printProblem(std::FILE* err, std::string_view message);

// The reading of cycle `cycle` (0 the first), its buffer starting `seconds` into the input, with
// the data log's header line before the first when `header` is set.
void printReading(std::FILE* out, const MeasuringInstrument& instrument, int64_t cycle,
                  double seconds, bool header);
