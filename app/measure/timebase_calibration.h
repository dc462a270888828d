#pragma once

#include <cstdio>

#include "audio/high_resolution_counter.h"

// Ends a calibration run: the sound card's clock error from the last high-resolution reading
// of a reference whose true frequency is `trueHertz`, printed as one line ending in the figure
// and its unit ("clock error +50.00 ppm"). Returns the exit status: 1, with the reason on
// `err`, when the input held no tone or the error is beyond +-1000 ppm.
int reportClockError(const HighResolutionCounter& counter, double trueHertz, std::FILE* out,
                     std::FILE* err);
