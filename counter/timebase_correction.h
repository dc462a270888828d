#pragma once

#include <optional>

// The sound card's sample clock is the counter's timebase. Its error is given in parts per
// million, positive when the clock runs fast: a fast clock takes more samples per true second,
// so every frequency reads low by the same share.

// The largest clock error a calibration accepts.
inline constexpr double kLargestClockErrorPpm = 1000;

// The clock error that makes a tone read `measuredHertz` when its true frequency is
// `trueHertz`. Nothing when either is not a positive finite number or the error would be larger
// than kLargestClockErrorPpm either way.
std::optional<double> clockErrorPpm(double measuredHertz, double trueHertz);

// A reading made on a clock `clockErrorPpm` off, in hertz of true seconds.
double correctedForClock(double measuredHertz, double clockErrorPpm);
