#pragma once

#include <cstdio>

#include "app/measure/response_options.h"
#include "response/response_analysis.h"

enum class OutputFormat;

// --make-sweep: writes the sweep (on both channels) with its tag, and says what it wrote on
// `out`. An exit status of qx7150-measure; the problem on `err` as one line.
int makeSweepFile(const ResponseCommand& command, std::FILE* out, std::FILE* err);

// --analyse-response: reads the stimulus (which must be a sweep this command made) and the
// recording, and prints the response as text, csv or json. The table goes to `table` for a
// picture. An exit status; the problem on `err` as one line.
int analyseResponseFiles(const ResponseCommand& command, OutputFormat format, std::FILE* out,
                         std::FILE* err, ResponseTable& table);

// Prints a response in one of the output formats.
void printResponseTable(const ResponseTable& table, OutputFormat format, std::FILE* out);
