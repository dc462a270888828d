#pragma once

#include <array>

// The distortion meter's analysis window: a 7-term Blackman-Harris, whose highest sidelobe
// lies 180 dB down, so a tone leaks nothing measurable past eight bins.
inline constexpr std::array<double, 7> kDistortionWindowTerms = {
    0.27105140069342, -0.43329793923448, 0.21812299954311, -0.06592544638803,
    0.01081174209837, -0.00077658482522, 0.00001388721735};

// Sample n of the periodic window of `points` samples, whose transform has exactly 13 non-zero
// bins.
double distortionWindowValue(int n, int points);

// White noise through the window: the squared correlation of two bins `distance` apart (1 at
// 0, nothing beyond 12 bins). Tells how much the power of a few neighbouring bins spreads.
double binNoiseCorrelation(int distance);

// The level a tone puts into a bin `offset` bins from it, relative to its level centred on a
// bin: 1 at 0, the window's main lobe falling to nothing at 7 bins.
double windowShare(double offset);
