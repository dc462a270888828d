#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "datalog/trend_ring.h"

// The trend's readings over the last spanSeconds as CSV in SI units (seconds, hertz, volts), a
// header line first. Spans read reading by reading give one row per reading
// (time_s,frequency_hz,level_v); longer spans one row per time step with min, max and mean.
// A quantity with no reading is an empty field. With the wall-clock time of time 0 (seconds since
// 1970, UTC), a column local_time beside time_s gives each row's time of day in ISO 8601 with
// the time zone. False when the file could not be written.
bool writeTrendCsv(const TrendRing& ring, double spanSeconds, std::FILE* out,
                   std::optional<double> wallClockAtZero = std::nullopt);

// A wall-clock time (seconds since 1970, UTC) as local time in ISO 8601 with milliseconds and
// the zone's offset: "2026-12-13T15:07:09.250+01:00". Empty when it cannot be told.
std::string isoLocalTime(double secondsSinceEpoch);
