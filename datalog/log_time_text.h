#pragma once

#include "core/fixed_text.h"
#include "core/window_services.h"

// The time of day of a log line in 12-hour form: the hour 1..12 without a leading zero, ":",
// minutes and seconds in two digits each, a blank, then "a" before noon or "p" from noon on
// ("12:00:05 a", "3:30:00 p"). A field out of its range is brought into it (hour modulo 24,
// minutes and seconds modulo 60), so the text is always at most 10 characters.
using LogTimeText = FixedText<10>;
LogTimeText logTimeText(TimeOfDay time);
