#pragma once

#include <string_view>

#include "core/readout_pattern.h"

// The frequency display's text for a high-resolution reading: the frequency in hertz, or with
// the period key the period (in microseconds from 1000 Hz on, in milliseconds below, as the
// counter's own readout), always with `digits` significant digits and a point.
struct HighResolutionText {
  ReadoutText text;
  std::string_view unit;  // "Hz", "ms" or "us"
};

// Nothing when the reading is not a positive finite frequency or `digits` is not 1 .. 15.
std::optional<HighResolutionText> highResolutionText(double hertz, int digits, bool period);

// The gate's indicator beside the display: "HiRes 0.1s", "HiRes 1s", "HiRes 10s".
std::string_view highResolutionIndicator(double gateSeconds);
