#pragma once

#include <cstdio>

#include "app/measure/cycle_analysis.h"
#include "app/measure/measure_options.h"
#include "audio/audio_input.h"

// Measures sound-card input options.device: hands the instrument's one buffer to the input,
// runs the measurement cycle on every full buffer and prints its line, until options.cycles
// cycles are done (or for ever). The time column counts the frames measured, so it leaves out
// the sound that arrived while a cycle ran. Runs the event loop of the QCoreApplication that
// the caller made; returns the exit status.
int measureLiveInput(AudioInput& input, const MeasureOptions& options, std::FILE* out,
                     std::FILE* err, CycleAnalysis* analysis = nullptr);

// Prints one line per input device: its number, a blank and its name. With no device at all (no
// sound server, or one without inputs) it says so in one line on `err` and fails.
int listInputDevices(AudioInput& input, std::FILE* out, std::FILE* err);
