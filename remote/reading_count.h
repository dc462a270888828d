#pragma once

#include <cstdint>

#include "core/instrument_state.h"

// The settings a reading was measured with: when one of them changed since, the reading is
// another measurement's. Only the keys write them (the cycle never does), so the settings at a
// cycle's start can be compared with the settings now.
struct MeasuredWith {
  int16_t traditionalMode = 0;
  int16_t lowFreqMode = 0;
  int16_t rightChannel = 0;
  int16_t levelPkpk = 0;
  int16_t levelRms = 0;
  int16_t levelAve = 0;
  int16_t dbvUnits = 0;
  int16_t aveFreqOn = 0;
  int16_t lockOn = 0;
  int16_t smoothOn = 0;
  int16_t calOn = 0;
  double calReference = 0;
  bool operator==(const MeasuredWith&) const = default;
};

MeasuredWith measuredWith(const InstrumentState& state);

// How far the measurement has come, kept by whoever runs the cycles (the panel, the headless
// command): a query that needs a new reading waits for `completed` to pass the count it saw,
// and answers only with a reading measured after the last change of the measurement.
struct ReadingCount {
  uint64_t completed = 0;     // measurement cycles run to their end
  bool cycleRunning = false;  // a cycle is between its start and its end (at a yield point)
  // The value `completed` reaches with the first reading whose cycle started after the last
  // change a remote command made (mode, channel, detector, unit, gate, *RST, device).
  uint64_t freshFrom = 1;
  MeasuredWith runningWith;  // the settings the running (or the last) cycle started with
  MeasuredWith lastWith;     // the settings the last completed reading was measured with
};

// The cycle that starts next is the first to measure what was changed now.
void measurementChanged(ReadingCount& readings);
// The count `completed` reaches with the first reading of a cycle that starts after now.
uint64_t nextReadingCount(const ReadingCount& readings);
// The last completed reading exists and was measured as the instrument measures now.
bool freshReading(const ReadingCount& readings, const InstrumentState& state);
