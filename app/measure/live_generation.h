#pragma once

#include <cstdio>

#include "app/measure/measure_options.h"
#include "audio/audio_output.h"

// --generate SIGNAL --output-device M [--seconds S]: plays the signal on the sound-card output
// until the time is up or SIGINT or SIGTERM comes, then fades it out. An output that does not
// open or stops while playing ends the command with one line on `err` and kExitUnreadable.
// Needs Qt's event loop.
int playGeneratorLive(AudioOutput& output, const MeasureOptions& options, std::FILE* err);

// --list-output-devices: one line per output device, "N name"; kExitUnreadable with a line on
// `err` when there is none.
int listOutputDevices(AudioOutput& output, std::FILE* out, std::FILE* err);
