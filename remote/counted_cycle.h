#pragma once

#include <functional>

#include "audio/capture_engine.h"
#include "remote/remote_instrument.h"

// The measurement cycle as the remote control needs it: the same cycle (`cycle`, the plain one
// unless given), counted in `readings` (cycleRunning while it runs, completed after it), then
// `afterReading` so that waiting queries answer. The cycle itself is unchanged.
MeasurementCycleFunction countedCycle(ReadingCount& readings, std::function<void()> afterReading,
                                      MeasurementCycleFunction cycle = {});
