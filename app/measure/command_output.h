#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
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

// The sound devices of one kind ("input", "output"), one a line with its number ("0 Name"), an
// unnamed one as `unnamed`; with none, one line on the standard error that says so. Returns the
// command's exit status.
int printDeviceList(int count, const std::function<std::optional<std::string>(int)>& nameOf,
                    std::string_view unnamed, std::string_view kind, std::FILE* out,
                    std::FILE* err);
