#pragma once

#include <cstdio>

#include "app/measure/generate_options.h"

// Writes the generator's signal to the WAV file --to names: stereo, at the rate, width and
// length asked for, the steady signal from the first sample to the last (no fades: a file is
// measured, and a fade would be read as distortion); at 16 or 24 bits TPDF-dithered. A file that
// could not be written whole is removed. Returns the exit status: 0 written, 1 the file could not
// be written (the reason on `err`).
int writeGeneratedFile(const GenerateOptions& options, std::FILE* err);
