#pragma once

#include <cstdio>

#include "datalog/trend_ring.h"

// The trend's readings over the last spanSeconds as CSV in SI units (seconds, hertz, volts), a
// header line first. Spans read reading by reading give one row per reading
// (time_s,frequency_hz,level_v); longer spans one row per time step with min, max and mean.
// A quantity with no reading is an empty field. False when the file could not be written.
bool writeTrendCsv(const TrendRing& ring, double spanSeconds, std::FILE* out);
