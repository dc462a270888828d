#pragma once

#include <cstdio>

#include "app/measure/cycle_analysis.h"
#include "app/measure/measure_options.h"

// Measures options.inputPath buffer by buffer, 4096 frames to a cycle, and prints the header
// (unless left out) and one line per cycle to `out`. An incomplete last buffer is not
// measured: zero-filling it would lower its level and shift its frequency. Problems go to
// `err` as one line. Returns the exit status.
// With an analysis, every cycle is handed to it too (the distortion columns, the pictures).
int measureSoundFile(const MeasureOptions& options, std::FILE* out, std::FILE* err,
                     CycleAnalysis* analysis = nullptr);
