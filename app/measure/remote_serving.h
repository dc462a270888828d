#pragma once

#include <cstdio>

#include "app/measure/measure_options.h"
#include "audio/audio_input.h"
#include "audio/audio_output.h"

// --serve: measures sound-card input options.device without a panel, prints each cycle's
// readings on `out` as --device does, and serves the remote control on options.serveAddress until
// SIGINT or SIGTERM, then stops capture, closes the server and returns 0. Tells on `err` where it
// listens ("... listening on 127.0.0.1:5025"). The remote generator (SOURce, OUTPut) plays on
// `output`'s device options.outputDevice, off until a client turns it on. Runs the event loop of
// the QCoreApplication that the caller made.
int serveRemoteControl(AudioInput& input, AudioOutput& output, const MeasureOptions& options,
                       std::FILE* out, std::FILE* err);
