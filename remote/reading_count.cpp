#include "remote/reading_count.h"

MeasuredWith measuredWith(const InstrumentState& state) {
  MeasuredWith with;
  with.traditionalMode = state.TraditionalMode;
  with.lowFreqMode = state.LowFreqMode;
  with.rightChannel = state.RightChannel;
  with.levelPkpk = state.LevelPkpk;
  with.levelRms = state.LevelRms;
  with.levelAve = state.LevelAve;
  with.dbvUnits = state.DbvUnits;
  with.aveFreqOn = state.AveFreqOn;
  with.lockOn = state.LockOn;
  with.smoothOn = state.SmoothOn;
  with.calOn = state.CalOn;
  with.calReference = state.CalReference;
  return with;
}

uint64_t nextReadingCount(const ReadingCount& readings) {
  // A cycle that runs now (the command came at one of its yield points) began before it.
  return readings.completed + (readings.cycleRunning ? 2 : 1);
}

void measurementChanged(ReadingCount& readings) {
  readings.freshFrom = nextReadingCount(readings);
}

bool freshReading(const ReadingCount& readings, const InstrumentState& state) {
  return readings.completed > 0 && readings.completed >= readings.freshFrom &&
         readings.lastWith == measuredWith(state);
}
