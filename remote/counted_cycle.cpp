#include "remote/counted_cycle.h"

#include <utility>

#include "audio/measurement_cycle.h"

MeasurementCycleFunction countedCycle(ReadingCount& readings, std::function<void()> afterReading,
                                      MeasurementCycleFunction cycle) {
  if (!cycle) cycle = runMeasurementCycle;
  return [&readings, after = std::move(afterReading), cycle = std::move(cycle)](
             InstrumentState& state, AudioFFT& fft, WindowServices& panel) {
    readings.cycleRunning = true;
    readings.runningWith = measuredWith(state);
    const bool goOn = cycle(state, fft, panel);
    readings.cycleRunning = false;
    readings.lastWith = readings.runningWith;
    ++readings.completed;
    if (goOn && after) after();
    return goOn;
  };
}
